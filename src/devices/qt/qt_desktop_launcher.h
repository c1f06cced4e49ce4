// The desktop's default handlers for addresses and folders.
#pragma once

#include "devices/desktop_launcher.h"

namespace varno::ui {

class QtDesktopLauncher final : public DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override;
    void OpenFolder(const std::string& folder) override;
};

} // namespace varno::ui
