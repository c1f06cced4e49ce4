// Opening addresses in the default browser, folders in the file manager and files in the program the
// desktop opens their type with, and telling the user something through the desktop's notifications.
#pragma once

#include <string>

namespace varno {

class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    virtual void OpenUrl(const std::string& address) = 0;
    virtual void OpenFolder(const std::string& folder) = 0;
    virtual void OpenFile(const std::string& file) = 0;
    // A short notice outside the program's windows; nothing where the desktop shows none. Never waits.
    virtual void Notify(const std::string& title, const std::string& text) = 0;
};

} // namespace varno
