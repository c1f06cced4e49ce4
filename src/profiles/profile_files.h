// Profiles kept in files of their own, beside the editions' catalogs: the program's "Modern formats" file
// and the files a user drops into the "profiles" folder beside the settings file, so that a profile can
// be shared as a file. Each section of such a file is one profile: a "Name", a "Category" and the keys of
// a format-parameter section ("Format", "FileExt", "VideoEncoder", ...). Codes are not written in the
// file: they follow from where the profile lands in an edition's catalog.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace varno {

inline constexpr const char* kModernFormatFileName = "varnomodernformat.ini";
inline constexpr const char* kUserProfileFolderName = "profiles";
inline constexpr const char* kUserProfileCategory = "User profiles";

struct FileProfile
{
    std::string Category;
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Parameters; // format-parameter keys in file order
    std::string File;                                            // the file it was read from
};

struct ProfileFileResult
{
    std::vector<FileProfile> Profiles;
    std::string Error; // empty when the file is sound; then no profile of it is taken
};

// Reads the profiles of one file's text. `fileName` only names the file in the error.
ProfileFileResult ParseProfileFile(const std::string& text, const std::string& fileName);

// The user's profile files in `folder`: regular "*.ini" files sorted by name, so that their codes stay
// put from one start to the next while no file is added or removed.
std::vector<std::string> UserProfileFiles(const std::string& folder);

} // namespace varno
