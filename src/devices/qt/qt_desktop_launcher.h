// The desktop's default handlers for addresses, folders and files, and its notification service.
#pragma once

#include "devices/desktop_launcher.h"

namespace varno::ui {

class QtDesktopLauncher final : public DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override;
    void OpenFolder(const std::string& folder) override;
    void OpenFile(const std::string& file) override;
    void Notify(const std::string& title, const std::string& text) override;
};

} // namespace varno::ui
