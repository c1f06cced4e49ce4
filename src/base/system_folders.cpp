/*
 * Finds the executable's folder through the /proc/self/exe link and the home folder through $HOME
 * or the password database, each with a fixed fallback.
 */
#include "base/system_folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace varno {

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ExecutableFolder()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the current folder stands in; if that fails too, the path is
    // empty and the result is just "/".
    if (error)
        return WithSlash(std::filesystem::current_path(error).string());
    return WithSlash(executable.parent_path().string());
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // Reached only when neither source gives a folder.
    return "/tmp";
}

} // namespace varno
