// Opening addresses in the default browser, folders in the file manager, logs in the program the
// desktop opens text with and the program's manual in the browser, and telling the user something through the
// desktop's notifications.
#pragma once

#include <string>

namespace varno {

// Every implementation opens only what JudgeAddress / JudgeLogFile / JudgeManual (devices/desktop_address.h)
// allow,
// whoever asks: anything else returns false, opens nothing and is logged with the reason.
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    // A web page or a local folder.
    virtual bool OpenUrl(const std::string& address) = 0;
    // The same rule as OpenUrl: a path that is not a folder opens nothing.
    virtual bool OpenFolder(const std::string& folder) = 0;
    // One of the program's logs ("*.log").
    virtual bool OpenFile(const std::string& file) = 0;
    // The manual installed with the program ("manual/index.html").
    virtual bool OpenManual(const std::string& file) = 0;
    // A short notice outside the program's windows; nothing where the desktop shows none. Never waits.
    virtual void Notify(const std::string& title, const std::string& text) = 0;
};

} // namespace varno
