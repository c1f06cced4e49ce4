/*
 * Lists subtitle files lying beside a video in its folder. A file is taken when it is named after
 * the video's stem, either directly ("film.srt") or with a short tag before the extension
 * ("film.en.srt"). Untagged files come first, ordered by the kExtensions rank, then tagged ones by
 * name.
 */
#include "subtitles/subtitle_sidecar.h"

#include "base/text_rules.h"

#include <algorithm>
#include <filesystem>

namespace varno {

namespace {

// The order of the array is the rank: SubRip first, WebVTT last.
constexpr std::string_view kExtensions[] = {".srt", ".ass", ".ssa", ".vtt"};
// A language tag ("en", "pt-BR", "eng.forced") is short; a longer middle part names another video.
constexpr std::size_t kLongestTag = 16;

// The rank of the extension of `name`, or -1 when it is no subtitle file's.
int ExtensionRank(const std::string& name)
{
    for (std::size_t rank = 0; rank < std::size(kExtensions); ++rank) {
        const std::string_view extension = kExtensions[rank];
        // The extension is matched in any letter case. The name must be longer than the extension,
        // so ".srt" alone is not taken.
        if (name.size() > extension.size() &&
            SameText(std::string_view(name).substr(name.size() - extension.size()), extension))
            return static_cast<int>(rank);
    }
    return -1;
}

} // namespace

std::vector<std::string> SidecarSubtitleFiles(const std::string& source)
{
    namespace fs = std::filesystem;
    const fs::path sourcePath(source);
    const std::string base = sourcePath.stem().string();
    fs::path folder = sourcePath.parent_path();
    // A bare file name has no parent, so the current folder is searched.
    if (folder.empty())
        folder = ".";

    struct Found
    {
        bool Tagged;
        int Rank;
        std::string Name;
    };
    std::vector<Found> found;
    std::error_code error;
    // A directory error ends the listing, which keeps what was found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const int rank = ExtensionRank(name);
        // The stem must match in its exact case and be followed by a dot, so "film2.srt" is not
        // taken for "film.mkv".
        if (rank < 0 || name.size() <= base.size() || name.compare(0, base.size(), base) != 0 ||
            name[base.size()] != '.' || !entry->is_regular_file(error))
            continue;
        const std::size_t extension = kExtensions[static_cast<std::size_t>(rank)].size();
        // For "film.en.srt" with stem "film", middle is 11 - 4 - 4 = 3, the ".en" part. A middle
        // of 1 ("film..srt") has an empty tag and is skipped.
        const std::size_t middle = name.size() - base.size() - extension;
        // middle == 0: "film.srt"; otherwise ".en" stands between the name and the extension.
        if (middle == 0)
            found.push_back({false, rank, name});
        else if (middle > 1 && middle - 1 <= kLongestTag)
            found.push_back({true, rank, name});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.Tagged != b.Tagged)
            return !a.Tagged;
        if (!a.Tagged)
            return a.Rank < b.Rank;
        return a.Name < b.Name;
    });
    std::vector<std::string> files;
    // Each path is the searched folder joined with the name, so a bare source name gives the file
    // under ".".
    for (const Found& file : found)
        files.push_back((folder / file.Name).string());
    return files;
}

} // namespace varno
