/*
 * Finds a subtitle file in the video's directory whose name is the video's stem, optionally
 * followed by a dot and a language tag, then one of four subtitle extensions. SubtitleFileBeside
 * lists the directory once, screens each name with LanguageTag and keeps the best candidate by
 * tuple comparison, so nothing is sorted.
 */
#include "jobs/subtitle_beside.h"

#include "base/text_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>

namespace varno {

namespace {

// The index here is an extension's rank: between otherwise equal names, the lower index wins.
constexpr std::array<std::string_view, 4> kExtensions = {".srt", ".ass", ".ssa", ".vtt"};

// A language tag: "en", "eng", "pt-BR", "zh_Hans"; two to eight letters, then parts of letters or digits.
bool LanguageTag(std::string_view tag)
{
    if (tag.size() < 2 || tag.size() > 16)
        return false;
    std::size_t letters = 0;
    // Counts the leading letters; whatever follows may hold only letters, digits, '-' and '_'.
    while (letters < tag.size() && std::isalpha(static_cast<unsigned char>(tag[letters])))
        ++letters;
    if (letters < 2 || letters > 8)
        return false;
    for (std::size_t i = letters; i < tag.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(tag[i]);
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    }
    return tag[letters] != '-' || tag.size() > letters + 1;
}

} // namespace

std::string SubtitleFileBeside(const std::string& video)
{
    namespace fs = std::filesystem;
    const fs::path path(video);
    const std::string stem = path.stem().string();
    std::error_code error;
    // A bare file name has no parent, so the current directory is listed; a directory that cannot
    // be opened means no file.
    fs::directory_iterator entries(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error);
    if (error)
        return {};
    // (tagged, extension's rank, name): the smallest wins.
    std::tuple<bool, std::size_t, std::string> best{true, kExtensions.size(), {}};
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const std::string extension = LowerCase(entry.path().extension().string());
        const auto rank = static_cast<std::size_t>(
            std::find(kExtensions.begin(), kExtensions.end(), extension) - kExtensions.begin());
        // Skips names without a known extension (rank equal to the array size), and names that are
        // no longer than the stem or do not begin with it; the stem match is case-sensitive, the
        // extension's is not.
        if (rank == kExtensions.size() || name.size() <= stem.size() ||
            name.compare(0, stem.size(), stem) != 0)
            continue;
        // The part between stem and extension: for stem "film", "film.en.srt" leaves ".en", which
        // must be a dot and a tag, and "film.srt" leaves nothing.
        const std::string_view middle =
            std::string_view(name).substr(stem.size(), name.size() - stem.size() - extension.size());
        const bool tagged = !middle.empty();
        if (tagged && (middle[0] != '.' || !LanguageTag(middle.substr(1))))
            continue;
        if (!entry.is_regular_file(error))
            continue;
        const std::tuple<bool, std::size_t, std::string> candidate{tagged, rank, name};
        // An empty name marks that nothing is kept yet; after that the tuple order prefers
        // untagged, then lower rank, then the smaller name.
        if (std::get<2>(best).empty() || candidate < best)
            best = candidate;
    }
    return std::get<2>(best).empty() ? std::string() : (path.parent_path() / std::get<2>(best)).string();
}

} // namespace varno
