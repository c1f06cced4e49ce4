#include "update/notice.h"

namespace varno {

std::vector<Notice> BuiltInNotices(const std::string& helpUrl)
{
    return {
        {"Tip: drop video files from your file manager onto the job list to add them.", ""},
        {"Tip: pick a device or format in Output Format, then adjust size, bit rates and frame rate.",
         helpUrl},
        {"Tip: the Edit menu trims or crops the selected job and adds effects and a watermark.", helpUrl},
        {"Tip: uncheck a job to leave it out of the next run without removing it from the list.", ""},
        {"Tip: the snapshot button of the progress window saves the frame being converted as a picture.",
         helpUrl},
        {"Tip: tick \"Open the output folder after conversion\" to see your files when the run ends.", ""},
        {"Tip: Tools > Skin changes the look of every window.", helpUrl},
    };
}

} // namespace varno
