// The desktop for tests: records the addresses and folders the windows ask it to open.
#pragma once

#include "devices/desktop_launcher.h"

#include <string>
#include <vector>

namespace varno {

class RecordingDesktop : public DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override { urls.push_back(address); }
    void OpenFolder(const std::string& folder) override { folders.push_back(folder); }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
};

} // namespace varno
