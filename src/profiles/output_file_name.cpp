#include "profiles/output_file_name.h"

#include "base/system_folders.h"
#include "base/text_rules.h"
#include "profiles/settings_keys.h"

#include <filesystem>

namespace varno {

namespace {

namespace fs = std::filesystem;

bool EnsureFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

// The file name without its folder and without its extension; a leading dot does not start an extension.
std::string BaseName(std::string_view path)
{
    std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::string(name);
}

// A name is taken when something of that name exists or an earlier job of the run got it. When the
// folder cannot be searched, no name can be told apart: the first one is used and opening it reports
// the real error.
bool Taken(const std::string& candidate, const std::set<std::string>& takenNames)
{
    if (takenNames.count(candidate) != 0)
        return true;
    std::error_code error;
    fs::file_type type = fs::symlink_status(candidate, error).type();
    return !error && type != fs::file_type::not_found;
}

// Shortens a name at a character boundary so the name and its suffix fit one file-name component.
std::string FitName(std::string name, std::size_t suffixBytes)
{
    constexpr std::size_t kNameMax = 255;
    std::size_t budget = suffixBytes < kNameMax ? kNameMax - suffixBytes : 0;
    if (name.size() <= budget)
        return name;
    name.resize(budget);
    // Drop a UTF-8 sequence cut in the middle.
    std::size_t end = name.size();
    while (end > 0 && (static_cast<unsigned char>(name[end - 1]) & 0xC0) == 0x80)
        --end;
    if (end > 0 && (static_cast<unsigned char>(name[end - 1]) & 0x80) != 0)
        name.resize(end - 1);
    return name;
}

// The default folder, created, after saying that `folder` could not be.
std::string FallBackToDefaultFolder(const std::string& folder, Prompter& prompter)
{
    const std::string defaultFolder = settings::DefaultOutputFolder();
    prompter.Show("Cannot create output directory:" + folder + ".It will create default directory " +
                      defaultFolder + "!",
                  "Warning", PromptIcon::Exclamation);
    EnsureFolder(defaultFolder);
    return defaultFolder;
}

} // namespace

std::string PrepareOutputFolder(const IniFile& settings, Prompter& prompter)
{
    std::string folder =
        settings.ReadString(settings::kSection, settings::kOutputDir, settings::DefaultOutputFolder());
    if (!EnsureFolder(folder)) {
        folder = FallBackToDefaultFolder(folder, prompter);
        settings.WriteString(settings::kSection, settings::kOutputDir, folder);
    }
    return WithSlash(folder);
}

std::string StoredOutputFolder(const IniFile& settings)
{
    return WithSlash(
        settings.ReadString(settings::kSection, settings::kOutputDir, settings::DefaultOutputFolder()));
}

std::string PrepareGivenOutputFolder(std::string folder, Prompter& prompter)
{
    if (!EnsureFolder(folder))
        folder = FallBackToDefaultFolder(folder, prompter);
    // Output names start with the folder; an absolute one is never read as an address ("http:out/").
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, failure);
    return WithSlash(failure ? folder : absolute.string());
}

std::string OutputFileNameIn(const std::string& folder, std::string_view sourcePath,
                             std::string_view extension, const std::set<std::string>& takenNames)
{
    // Room for the longest counter suffix keeps every candidate a valid file name.
    const std::string name =
        FitName(BaseName(sourcePath), std::string("_(new_2147483647)").size() + extension.size());
    const std::string base = folder + name;
    std::string candidate = base + "_(new)" + std::string(extension);
    for (long n = 1; Taken(candidate, takenNames); ++n)
        candidate = base + "_(new_" + std::to_string(n) + ")" + std::string(extension);
    return candidate;
}

std::string OutputFileName(const IniFile& settings, Prompter& prompter, std::string_view sourcePath,
                           std::string_view extension, const std::set<std::string>& takenNames)
{
    return OutputFileNameIn(PrepareOutputFolder(settings, prompter), sourcePath, extension, takenNames);
}

} // namespace varno
