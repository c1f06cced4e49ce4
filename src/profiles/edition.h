// The two editions share all code and differ only in these constants and in their catalogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

enum class Edition
{
    General,
    Zune
};

struct EditionConstants
{
    std::string SettingsFileName;
    std::string FormatFileName;
    std::string ProductTitle;
    std::string VersionText;
    std::string SplashPicture; // relative to the executable's folder
};

const EditionConstants& GeneralEditionConstants();
const EditionConstants& ZuneEditionConstants();

// The edition this program was built as (the Zune edition unless the build chose otherwise).
Edition BuiltEdition();

// "general" or "zune", and back (without regard to case).
std::string_view EditionName(Edition edition);
std::optional<Edition> EditionFromName(std::string_view name);

} // namespace varno
