// The desktop's default handlers for addresses, folders and files.
#pragma once

#include "devices/desktop_launcher.h"

namespace varno::ui {

class QtDesktopLauncher final : public DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override;
    void OpenFolder(const std::string& folder) override;
    void OpenFile(const std::string& file) override;
};

} // namespace varno::ui
