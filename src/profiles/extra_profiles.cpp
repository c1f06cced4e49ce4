/*
 * Keeps the profiles read from profile files in one process-wide category list and places them in
 * the catalog after the built-in categories. LoadProfileFiles reads the modern file first and then
 * each user file, parses them, and hands the combined list to SetExtraProfiles. SetExtraProfiles
 * groups and filters the profiles, stores them, and then refreshes the catalogs.
 * ExtraFormatSections, ProfileSourceFile and FormatParameterFile all read that stored list, so
 * they reflect the last SetExtraProfiles call. ProfileSourceFile reads a code as category index
 * times 100 plus position, with extra categories numbered from the edition's built-in count.
 */
#include "profiles/extra_profiles.h"

#include "profiles/atomic_file.h"
#include "profiles/catalog_data.h"
#include "profiles/settings_keys.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace varno {

namespace {

// The catalog list keeps names in a table of 51 categories by 51 positions.
constexpr std::size_t kCatalogLimit = 51;

// Function-local static, so the list exists before first use and every caller shares it;
// SetExtraProfiles replaces it whole.
std::vector<ExtraCategory>& Categories()
{
    static std::vector<ExtraCategory> categories;
    return categories;
}

std::string BaseName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::vector<std::string> SetExtraProfiles(const std::vector<FileProfile>& profiles)
{
    std::vector<std::string> messages;
    std::vector<ExtraCategory> categories;
    std::set<std::string> names;
    // Extra categories get what the larger built-in catalog leaves of the 51 slots, so they fit in
    // both editions; e.g. with 20 and 17 built-in categories, 31 extra categories fit.
    const std::size_t room = kCatalogLimit - std::max(BuiltInCatalog(Edition::General).size(),
                                                      BuiltInCatalog(Edition::Zune).size());
    for (const FileProfile& profile : profiles) {
        // The name is reserved before the room checks, so a profile later skipped for lack of room
        // still makes a following profile of that name count as a duplicate.
        if (!names.insert(profile.Name).second) {
            messages.push_back("profile '" + profile.Name + "' skipped: another profile has that name");
            continue;
        }
        auto category = std::find_if(categories.begin(), categories.end(),
                                     [&](const ExtraCategory& c) { return c.Name == profile.Category; });
        if (category == categories.end()) {
            if (categories.size() >= room) {
                messages.push_back("profile '" + profile.Name +
                                   "' skipped: the catalog has no room for category '" + profile.Category +
                                   "'");
                continue;
            }
            // Categories keep the order in which their first profile appears.
            categories.push_back({profile.Category, {}});
            category = categories.end() - 1;
        }
        // A category holds at most 51 profiles; later ones are skipped with a message.
        if (category->Profiles.size() >= kCatalogLimit) {
            messages.push_back("profile '" + profile.Name + "' skipped: category '" + profile.Category +
                               "' is full");
            continue;
        }
        category->Profiles.push_back(profile);
    }
    // The stored list is replaced before the catalogs are refreshed, so the refresh sees the new
    // profiles.
    Categories() = std::move(categories);
    RefreshCatalogs();
    return messages;
}

const std::vector<ExtraCategory>& ExtraCategories()
{
    return Categories();
}

std::vector<std::string> LoadProfileFiles(const std::string& modernFile, const std::string& userFolder)
{
    std::vector<std::string> messages;
    std::vector<FileProfile> profiles;
    std::vector<std::string> files = UserProfileFiles(userFolder);
    // The modern file goes first, so its profiles win name clashes with user files and take the
    // earliest extra categories.
    files.insert(files.begin(), modernFile);
    for (const std::string& file : files) {
        std::optional<std::string> text = ReadFileBytes(file);
        if (!text) {
            // An unreadable or missing modern file is passed over silently; only user files get a
            // message.
            if (file != modernFile)
                messages.push_back("profile file " + BaseName(file) + " skipped: it cannot be read");
            continue;
        }
        // Messages name the modern file by its full path and user files by base name only.
        ProfileFileResult result = ParseProfileFile(*text, file == modernFile ? file : BaseName(file));
        if (!result.Error.empty())
            messages.push_back(result.Error);
        // Each profile remembers its full path, which ProfileSourceFile later returns.
        for (FileProfile& profile : result.Profiles)
            profile.File = file;
        profiles.insert(profiles.end(), result.Profiles.begin(), result.Profiles.end());
    }
    std::vector<std::string> placed = SetExtraProfiles(profiles);
    messages.insert(messages.end(), placed.begin(), placed.end());
    return messages;
}

std::vector<std::string> LoadProfileFiles(const ProductInfo& files)
{
    namespace fs = std::filesystem;
    const fs::path formatFolder = fs::path(files.FormatFile()).parent_path();
    const fs::path settingsFolder = fs::path(files.SettingsFile()).parent_path();
    return LoadProfileFiles((formatFolder / kModernFormatFileName).string(),
                            (settingsFolder / kUserProfileFolderName).string());
}

// Builds a fresh document on each call, with codes counted from this edition's built-in size, so
// one profile can sit under different section names in the two editions.
std::shared_ptr<const IniDocument> ExtraFormatSections(Edition edition)
{
    auto document = std::make_shared<IniDocument>();
    const int first = static_cast<int>(BuiltInCatalog(edition).size());
    const std::vector<ExtraCategory>& categories = Categories();
    for (std::size_t index = 0; index < categories.size(); ++index) {
        const std::vector<FileProfile>& profiles = categories[index].Profiles;
        for (std::size_t position = 0; position < profiles.size(); ++position) {
            const std::string section = settings::FormatSection(
                FormatCode(first + static_cast<int>(index), static_cast<int>(position)));
            for (const auto& [key, value] : profiles[position].Parameters)
                document->SetValue(section, key, value);
        }
    }
    return document;
}

std::string ProfileSourceFile(Edition edition, int code, const std::string& formatFile)
{
    // e.g. with 20 built-in categories, code 2103 gives index 1 and position 3, the fourth profile
    // of the second extra category; a built-in code gives a negative index and falls back to
    // formatFile.
    const int index = code / 100 - static_cast<int>(BuiltInCatalog(edition).size());
    const int position = code % 100;
    const std::vector<ExtraCategory>& categories = Categories();
    if (index < 0 || index >= static_cast<int>(categories.size()) ||
        position >= static_cast<int>(categories[static_cast<std::size_t>(index)].Profiles.size()))
        return formatFile;
    return categories[static_cast<std::size_t>(index)].Profiles[static_cast<std::size_t>(position)].File;
}

IniFile FormatParameterFile(const std::string& path, Edition edition)
{
    IniFile file(path, false);
    // Without extra profiles no fallback is attached, so lookups read the file alone.
    if (!Categories().empty())
        file.SetFallbackSections(ExtraFormatSections(edition));
    return file;
}

} // namespace varno
