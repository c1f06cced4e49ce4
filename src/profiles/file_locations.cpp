#include "profiles/file_locations.h"

#include "base/system_folders.h"
#include "profiles/version.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace varno {

namespace {

bool FolderWritable(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// <prefix>/bin/ -> <prefix>/share/varno/
std::string InstalledDataFolder(const std::string& executableFolder)
{
    namespace fs = std::filesystem;
    return WithSlash((fs::path(executableFolder) / ".." / "share" / "varno").lexically_normal().string());
}

// Installed: the format-parameter file is not beside the executable but in the data folder beside its
// folder.
bool InstalledCopy(const std::string& folder, const std::string& formatFileName)
{
    namespace fs = std::filesystem;
    std::error_code error;
    return !fs::is_regular_file(folder + formatFileName, error) &&
           fs::is_regular_file(InstalledDataFolder(folder) + formatFileName, error);
}

} // namespace

std::string SettingsFolder(const std::string& executableFolder, const std::string& formatFileName)
{
    std::string folder = WithSlash(executableFolder);
    // An installed copy run by someone who may write its programs' folder (root) still keeps the
    // settings in that user's own folder.
    if (FolderWritable(folder) && !InstalledCopy(folder, formatFileName))
        return folder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base = (configHome && *configHome == '/') ? configHome : HomeFolder() + "/.config";
    return WithSlash(base) + "varno/";
}

std::string FormatFolder(const std::string& executableFolder, const std::string& formatFileName)
{
    namespace fs = std::filesystem;
    std::string folder = WithSlash(executableFolder);
    std::error_code error;
    if (fs::is_regular_file(folder + formatFileName, error))
        return folder;
    const std::string relative = InstalledDataFolder(folder);
    if (fs::is_regular_file(relative + formatFileName, error))
        return relative;
    return WithSlash(kInstallDataFolder);
}

std::string ManualFile(const std::string& executableFolder)
{
    constexpr const char* kManualPage = "manual/index.html";
    const std::string file = FormatFolder(executableFolder, kManualPage) + kManualPage;
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file : std::string();
}

} // namespace varno
