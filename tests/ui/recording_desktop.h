// Records the addresses and folders the windows ask the desktop to open.
#pragma once

#include "ui/desktop_launcher.h"

#include <string>
#include <vector>

namespace varno::test {

class RecordingDesktop : public ui::DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override { urls.push_back(address); }
    void OpenFolder(const std::string& folder) override { folders.push_back(folder); }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
};

} // namespace varno::test
