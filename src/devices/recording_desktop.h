// The desktop for tests: records the addresses, folders and files the windows ask it to open.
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
    void OpenFile(const std::string& file) override { files.push_back(file); }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

} // namespace varno
