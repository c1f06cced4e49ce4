// The check at start: fetch the notice file, offer a newer version, and fill the notice list from the
// fresh file, the saved copy or the built-in tips.
#pragma once

#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "update/download_to_file.h"
#include "update/notice.h"

#include <functional>
#include <string>
#include <vector>

namespace varno {

// Each fresh download lands here; the notice texts are read from the second copy, which is also the one
// used when the server cannot be reached.
inline constexpr const char* kFreshNoticeFile = "varnonet.xml";
inline constexpr const char* kSavedNoticeFile = "varno.xml";

struct UpdateCheckSetup
{
    // Empty: no request at all, the saved copy or the built-in tips are used.
    std::string NoticeUrl;
    // Empty: a newer version is not offered, as there is nothing to open.
    std::string DownloadUrl;
    // Where the two notice files live; ends in "/".
    std::string NoticeFolder;
    std::string ProductTitle;
    // The running program's file-version text (" 1.600 ").
    std::string RunningVersion;
    // The address of the built-in tips that lead to the documentation.
    std::string HelpUrl;
    DownloadLimits Limits;
};

struct UpdateCheckServices
{
    Prompter& Questions;
    DesktopLauncher& Desktop;
    // Ends the program without the exit question, once the installer address is open.
    std::function<void()> CloseForUpgrade;
};

struct NoticeState
{
    std::vector<Notice> Notices;
    std::string LatestVersion;
};

// Runs the check on the calling (main) thread. A notice count or version that is not a number throws
// ConversionError; what was read before it stays in `state`.
void RunUpdateCheck(const UpdateCheckSetup& setup, UpdateCheckServices& services, NoticeState& state);

} // namespace varno
