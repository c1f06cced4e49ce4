// Opening addresses in the default browser and folders in the file manager.
#pragma once

#include <string>

namespace varno {

class DesktopLauncher
{
public:
    virtual ~DesktopLauncher() = default;
    virtual void OpenUrl(const std::string& address) = 0;
    virtual void OpenFolder(const std::string& folder) = 0;
};

} // namespace varno
