/*
 * Checks a profile file's text and turns each of its sections into a FileProfile, or rejects the
 * whole file with one message. ParseProfileFile refuses text holding a NUL byte and parses the
 * rest as INI. Each section then goes through SectionProblem, has its keys other than Name and
 * Category copied into Parameters, and is refused if its name repeats an earlier one in the same
 * file. UserProfileFiles lists the ".ini" files of a folder in sorted order.
 */
#include "profiles/profile_files.h"

#include "base/text_rules.h"
#include "profiles/encoder_tables.h"
#include "profiles/format_parameters.h"
#include "profiles/ini_document.h"

#include <algorithm>
#include <filesystem>

namespace varno {

namespace {

using namespace format_keys;

constexpr std::string_view kNameKey = "Name";
constexpr std::string_view kCategoryKey = "Category";

// A list key whose default position key must point into it.
struct ListPosition
{
    std::string_view List;
    std::string_view Position;
};

// Each pair ties a list key to its default-position key; SectionProblem checks each position that
// is present against the length of its list.
constexpr ListPosition kListPositions[] = {
    {kVideoSize, kIVideoSize},       {kVideoBitRate, kIVideoBitRate}, {kFrameRate, kIFrameRate},
    {kVideoEncoder, kIVideoEncoder}, {kAudioBitRate, kIAudioBitRate}, {kSampleRate, kISampleRate},
    {kAudioEncoder, kIAudioEncoder}, {kChannel, kIChannel},           {kVolume, kIVolume},
};

bool IsNullList(const std::optional<std::string>& value)
{
    // A missing key, an empty value and the kNull marker all count as no list.
    return !value || value->empty() || *value == kNull;
}

// What is wrong with one section, or an empty text.
std::string SectionProblem(const IniDocument& document, const std::string& section)
{
    auto value = [&](std::string_view key) {
        return document.Value(section, key);
    };
    if (Trim(value(kNameKey).value_or("")).empty())
        return "has no Name";
    const std::string ext = value(kFileExt).value_or("");
    // Example: "mp4" passes, while ".mp4", "mp4 " and "a/mp4" are refused for their dot, space or
    // slash.
    if (ext.empty() || ext.find_first_of("/\\. ") != std::string::npos)
        return "has no plain FileExt (such as mp4)";
    const std::optional<std::string> video = value(kVideoEncoder);
    const std::optional<std::string> audio = value(kAudioEncoder);
    if (IsNullList(video) && IsNullList(audio))
        return "names neither a VideoEncoder nor an AudioEncoder";
    if (!IsNullList(video)) {
        for (const std::string& name : SplitList(*video)) {
            if (!VideoEncoderValue(name))
                return "names an unknown VideoEncoder '" + name + "'";
        }
    }
    if (!IsNullList(audio)) {
        for (const std::string& name : SplitList(*audio)) {
            if (!AudioEncoderValue(name))
                return "names an unknown AudioEncoder '" + name + "'";
        }
    }
    for (const ListPosition& list : kListPositions) {
        const std::optional<std::string> position = value(list.Position);
        if (!position)
            continue;
        const std::optional<int> number = ParseInteger(*position);
        const std::optional<std::string> items = value(list.List);
        const int count = IsNullList(items) ? 0 : static_cast<int>(SplitList(*items).size());
        // Example: a VideoSize list of three entries accepts positions 0 to 2 and refuses 3, -1 or
        // a non-number. With an empty or null list, count is 0 and any non-negative position
        // passes.
        if (!number || *number < 0 || (count > 0 && *number >= count))
            return "has " + std::string(list.Position) + "=" + *position + " outside its " +
                   std::string(list.List) + " list";
    }
    return {};
}

} // namespace

ProfileFileResult ParseProfileFile(const std::string& text, const std::string& fileName)
{
    ProfileFileResult result;
    // Clears Profiles, so one bad section also drops the sections accepted before it.
    auto fail = [&](const std::string& why) {
        result.Profiles.clear();
        result.Error = "profile file " + fileName + " skipped: " + why;
        return result;
    };
    if (text.find('\0') != std::string::npos)
        return fail("it is not a text file");
    const IniDocument document = IniDocument::Parse(text);
    const std::vector<std::string> sections = document.SectionNames();
    if (sections.empty())
        return fail("it holds no [section] with a profile");
    for (const std::string& section : sections) {
        if (std::string problem = SectionProblem(document, section); !problem.empty())
            return fail("[" + section + "] " + problem);
        FileProfile profile;
        // The dereference holds because SectionProblem has already refused a missing or blank
        // Name.
        profile.Name = Trim(*document.Value(section, kNameKey));
        profile.Category = Trim(document.Value(section, kCategoryKey).value_or(""));
        if (profile.Category.empty())
            profile.Category = kUserProfileCategory;
        for (auto& [key, value] : document.Entries(section)) {
            if (!SameText(key, kNameKey) && !SameText(key, kCategoryKey))
                profile.Parameters.emplace_back(key, value);
        }
        // Names are compared exactly after trimming, so "Clip" and "clip" count as two profiles.
        const bool repeated =
            std::any_of(result.Profiles.begin(), result.Profiles.end(),
                        [&](const FileProfile& other) { return other.Name == profile.Name; });
        if (repeated)
            return fail("the name '" + profile.Name + "' is given twice");
        result.Profiles.push_back(std::move(profile));
    }
    return result;
}

std::vector<std::string> UserProfileFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    // An error opening or stepping through the folder ends the loop with what was found so far; a
    // missing folder gives an empty list.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error) && SameText(entry->path().extension().string(), ".ini"))
            files.push_back(entry->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace varno
