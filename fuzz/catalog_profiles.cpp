/*
 * Builds the catalog profile list once: for each edition in turn, general then Zune, it opens that
 * edition's format-parameter file from the data folder and reads every catalog entry against an
 * absent settings file. Each profile therefore keeps its defaults, and any entry without a section
 * in the format file aborts the process through Require.
 */
#include "catalog_profiles.h"

#include "fuzz_files.h"
#include "profiles/catalog_data.h"
#include "profiles/edition.h"
#include "profiles/ini_file.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace varno::fuzz {

namespace {

std::string DataFile(const std::string& name)
{
    const char* chosen = std::getenv("VARNO_DATA_DIR");
    // An unset or empty VARNO_DATA_DIR falls back to the folder compiled in as
    // VARNO_FUZZ_DATA_DIR.
    const std::string folder = chosen != nullptr && *chosen != '\0' ? chosen : VARNO_FUZZ_DATA_DIR;
    return folder + "/" + name;
}

void AddEdition(std::vector<JobProfile>& profiles, Edition edition, const EditionConstants& constants)
{
    const std::string formatPath = DataFile(constants.FormatFileName);
    Require(std::filesystem::is_regular_file(formatPath), "the format-parameter files are found");
    const IniFile format(formatPath);
    // No settings file: every profile starts from its default choices, as on a first run.
    const IniFile noSettings(ScratchPath("no-settings.ini"));
    for (const ProfileEntry& entry : varno::CatalogProfiles(edition)) {
        JobProfile profile = ReadJobProfile(noSettings, format, entry.Code);
        Require(profile.HasSection, "every catalog profile is described by its format-parameter file");
        profiles.push_back(std::move(profile));
    }
}

} // namespace

const std::vector<JobProfile>& CatalogProfiles()
{
    // A function-local static is built on the first call, and every later call returns that same
    // list.
    static const std::vector<JobProfile> profiles = [] {
        std::vector<JobProfile> all;
        AddEdition(all, Edition::General, GeneralEditionConstants());
        AddEdition(all, Edition::Zune, ZuneEditionConstants());
        return all;
    }();
    return profiles;
}

} // namespace varno::fuzz
