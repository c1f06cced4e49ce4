// The desktop for tests: records the addresses, folders, files and manual pages the windows ask it to
// open, and the notifications they send. It judges them as the real desktop does: what that one refuses lands
// in `refusals` with its reason, not in the other lists.
#pragma once

#include "devices/desktop_address.h"
#include "devices/desktop_launcher.h"

#include <string>
#include <vector>

namespace varno {

class RecordingDesktop : public DesktopLauncher
{
public:
    bool OpenUrl(const std::string& address) override { return Record(JudgeAddress(address), address, urls); }
    bool OpenFolder(const std::string& folder) override
    {
        return Record(JudgeAddress(folder), folder, folders);
    }
    bool OpenFile(const std::string& file) override { return Record(JudgeLogFile(file), file, files); }
    bool OpenManual(const std::string& file) override { return Record(JudgeManual(file), file, manuals); }
    void Notify(const std::string& title, const std::string& text) override
    {
        notifications.push_back(title + ": " + text);
    }

    std::vector<std::string> urls;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> manuals;
    std::vector<std::string> notifications; // "title: text"
    std::vector<std::string> refusals;

private:
    bool Record(const DesktopTarget& target, const std::string& given, std::vector<std::string>& opened)
    {
        if (!target.Allowed()) {
            refusals.push_back(target.Refusal);
            return false;
        }
        opened.push_back(given);
        return true;
    }
};

} // namespace varno
