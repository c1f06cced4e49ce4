// The desktop for tests: records the addresses, folders and files the windows ask it to open, and the
// notifications they send.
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
    void Notify(const std::string& title, const std::string& text) override
    {
        notifications.push_back(title + ": " + text);
    }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> notifications; // "title: text"
};

} // namespace varno
