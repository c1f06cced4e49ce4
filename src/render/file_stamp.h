// Telling one version of a file from another without reading it: its identity, size and modification
// time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varno {

struct FileStamp
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedNs = 0; // since the epoch

    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

// Whether a stamp taken now tells this version of the file from any later one. A file system records
// modification times in ticks of its clock, and two writes within one tick leave the same time: only a
// time safely in the past has seen its last write. Until then a reader has to read the file again.
bool Settled(const FileStamp& stamp);

} // namespace varno
