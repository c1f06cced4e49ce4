/*
 * Builds the seven fallback tips in the order they are listed. Four of them carry `tipsUrl` as
 * their address and three carry an empty address.
 */
#include "update/notice.h"

namespace varno {

std::vector<Notice> BuiltInNotices(const std::string& tipsUrl)
{
    // Each entry is {Text, Address}, in the field order of Notice.
    return {
        {"Tip: drop video files from your file manager onto the job list to add them.", ""},
        {"Tip: pick a device or format in Output Format, then adjust size, bit rates and frame rate.",
         tipsUrl},
        {"Tip: the Edit menu trims or crops the selected job and adds effects and a watermark.", tipsUrl},
        {"Tip: uncheck a job to leave it out of the next run without removing it from the list.", ""},
        {"Tip: the snapshot button of the progress window saves the frame being converted as a picture.",
         tipsUrl},
        {"Tip: tick \"Open the output folder after conversion\" to see your files when the run ends.", ""},
        {"Tip: Tools > Skin changes the look of every window.", tipsUrl},
    };
}

} // namespace varno
