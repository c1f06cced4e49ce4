// The profiles read from profile files at start (the "Modern formats" file and the user's own files),
// appended to both editions' catalogs after their own categories, so that no existing code moves. Set
// once before any window or run reads the catalog.
#pragma once

#include "profiles/edition.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/profile_files.h"

#include <memory>
#include <string>
#include <vector>

namespace varno {

struct ExtraCategory
{
    std::string Name;
    std::vector<FileProfile> Profiles;
};

// Replaces the extra profiles, grouped by category in the order the categories first appear. A profile
// whose name another one already has, or that does not fit the catalog (51 categories, 51 positions), is
// left out; the returned messages name each.
std::vector<std::string> SetExtraProfiles(const std::vector<FileProfile>& profiles);
const std::vector<ExtraCategory>& ExtraCategories();

// Reads `modernFile` (when it is there) and then every profile file of `userFolder`, and sets their
// profiles. Returns one message for each file or profile skipped.
std::vector<std::string> LoadProfileFiles(const std::string& modernFile, const std::string& userFolder);

// The same for the program's files: the modern formats' file beside the edition's format-parameter file,
// and the "profiles" folder beside the settings file.
std::vector<std::string> LoadProfileFiles(const ProductInfo& files);

// The extra profiles' format-parameter sections ("formatInfo<code>") under their codes in `edition`.
std::shared_ptr<const IniDocument> ExtraFormatSections(Edition edition);

// The file that describes profile `code` of `edition`: a profile file's path, or `formatFile` for the
// edition's own profiles.
std::string ProfileSourceFile(Edition edition, int code, const std::string& formatFile);

// The edition's format-parameter file with the extra profiles' sections behind it.
IniFile FormatParameterFile(const std::string& path, Edition edition);

} // namespace varno
