// Opening addresses in the default browser and folders in the file manager.
#pragma once

#include <string>

namespace varno::ui {

class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    virtual void OpenUrl(const std::string& address) = 0;
    virtual void OpenFolder(const std::string& folder) = 0;
};

// The desktop's default handlers.
class QtDesktopLauncher final : public DesktopLauncher
{
public:
    void OpenUrl(const std::string& address) override;
    void OpenFolder(const std::string& folder) override;
};

} // namespace varno::ui
