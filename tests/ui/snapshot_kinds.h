// The snapshot files a folder holds, told by their kind ("full.bmp", "small.jpg"), whatever time stamp
// their names carry.
#pragma once

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace varno::test {

inline const std::regex
    kSnapshotName(R"(Snapshot_\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}-\d{3}(_\d+)?_((full|small)\.(bmp|jpg)))");

// The kinds of the snapshot files in `folder`; a file of any other name is listed whole.
inline std::multiset<std::string> SnapshotKinds(const std::string& folder)
{
    std::multiset<std::string> kinds;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        kinds.insert(std::regex_match(name, match, kSnapshotName) ? match[2].str() : name);
    }
    return kinds;
}

// The path of the one snapshot file of `kind` in `folder`; empty when there is none.
inline std::string SnapshotFileOfKind(const std::string& folder, const std::string& kind)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        if (std::regex_match(name, match, kSnapshotName) && match[2].str() == kind)
            return entry.path().string();
    }
    return {};
}

} // namespace varno::test
