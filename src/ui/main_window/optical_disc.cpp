/*
 * Reads a folder's file system type with statfs and compares it with two magic numbers.
 */
#include "ui/main_window/optical_disc.h"

#include <sys/vfs.h>

namespace varno::ui {

namespace {
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;
} // namespace

bool IsOnOpticalDisc(const std::string& folder)
{
    struct statfs fileSystem
    {
    };
    // A failed statfs, for example on a missing folder, answers false.
    if (statfs(folder.c_str(), &fileSystem) != 0)
        return false;
    const long type = static_cast<long>(fileSystem.f_type);
    return type == kIso9660Magic || type == kUdfMagic;
}

} // namespace varno::ui
