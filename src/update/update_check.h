// The check at start: fetch the notice file, offer a newer version, and fill the notice list from the
// fresh file, the saved copy or the built-in tips.
#pragma once

#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "update/http_get.h"
#include "update/notice.h"

#include <functional>
#include <string>
#include <vector>

namespace varno {

// The copy of the last notice file the server gave, used when it gives none.
inline constexpr const char* kSavedNoticeFile = "varno.xml";

struct UpdateCheckSetup
{
    // Empty: no request at all, the saved copy or the built-in tips are used.
    std::string NoticeUrl;
    // Empty, or an address the desktop would not open: a newer version is not offered.
    std::string DownloadUrl;
    // Where the two notice files live; ends in "/".
    std::string NoticeFolder;
    std::string ProductTitle;
    // The running program's file-version text (" 1.600 ").
    std::string RunningVersion;
    // The web page the built-in tips lead to; empty: they lead nowhere.
    std::string TipsUrl;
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

// The check of one program start. The server is asked at most once, at the first run; a reply that is
// not a notice file is ignored, silently. Each run fills the notice list from that reply, else from the
// saved copy, else from the built-in tips; only a fresh reply offers a newer version.
class UpdateCheck
{
public:
    // Runs on the calling (main) thread. A notice count or version that is not a number throws
    // ConversionError; what was read before it stays in `state`.
    void Run(const UpdateCheckSetup& setup, UpdateCheckServices& services, NoticeState& state);

private:
    bool asked_ = false;
};

} // namespace varno
