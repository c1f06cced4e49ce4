#include "render/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace varno {

namespace {

// Far coarser than any local file system's clock (the coarsest, FAT, counts in 2 s).
constexpr std::int64_t kSettleNs = 3'000'000'000;

std::int64_t Nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim)};
}

bool Settled(const FileStamp& stamp)
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now) - stamp.ModifiedNs > kSettleNs;
}

} // namespace varno
