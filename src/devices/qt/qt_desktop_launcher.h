// The desktop's default handlers for web pages, folders, logs and the manual, and its notification service.
#pragma once

#include "devices/desktop_launcher.h"

namespace varno::ui {

class QtDesktopLauncher final : public DesktopLauncher
{
public:
    bool OpenUrl(const std::string& address) override;
    bool OpenFolder(const std::string& folder) override;
    bool OpenFile(const std::string& file) override;
    bool OpenManual(const std::string& file) override;
    void Notify(const std::string& title, const std::string& text) override;
};

} // namespace varno::ui
