/*
 * Settings values computed at run time: the notice address, the home-based output folder and
 * profile section names.
 */
#include "profiles/settings_keys.h"

#include "profiles/file_locations.h"
#include "profiles/version.h"

namespace varno::settings {

std::string_view NoticeUrlDefault()
{
    return kDefaultNoticeUrl;
}

std::string DefaultOutputFolder()
{
    return HomeFolder() + "/videoconverter";
}

std::string FormatSection(std::string_view code)
{
    return "formatInfo" + std::string(code);
}

std::string FormatSection(int code)
{
    // Code 12 gives "formatInfo12".
    return FormatSection(std::to_string(code));
}

} // namespace varno::settings
