/*
 * Builds the product-information object for an edition and keeps implausible values out of its
 * fields. ForEdition first sets the manual path and web addresses. It then applies the general
 * edition constants and, for the Zune edition, the Zune constants over them. Every setter ignores
 * empty texts and paths of three characters or fewer, so an empty Zune constant leaves the general
 * value in place. FileVersionText formats build version numbers as display text.
 */
#include "profiles/global_object.h"

#include "profiles/file_locations.h"
#include "profiles/version.h"

#include <utility>

namespace varno {

namespace {

void SetUnlessEmpty(std::string& field, std::string_view value)
{
    if (!value.empty())
        field = value;
}

void SetPathUnlessShort(std::string& field, std::string_view value)
{
    if (value.size() > 3)
        field = value;
}

} // namespace

ProductInfo ProductInfo::ForEdition(Edition edition, const std::string& executableFolder,
                                    WebAddresses addresses)
{
    ProductInfo global;
    global.manualFile_ = varno::ManualFile(executableFolder);
    global.addresses_ = std::move(addresses);
    auto apply = [&](const EditionConstants& constants) {
        // Both folders are derived from each constant set's own FormatFileName, so each pass
        // places its files by its own format file name.
        global.ApplyConstants(constants, SettingsFolder(executableFolder, constants.FormatFileName),
                              FormatFolder(executableFolder, constants.FormatFileName));
    };
    apply(GeneralEditionConstants());
    if (edition == Edition::Zune)
        apply(ZuneEditionConstants());
    return global;
}

void ProductInfo::ApplyConstants(const EditionConstants& constants, const std::string& settingsFolder,
                                 const std::string& formatFolder)
{
    SetSettingsFile(settingsFolder + constants.SettingsFileName);
    SetFormatFile(formatFolder + constants.FormatFileName);
    SetProductTitle(constants.ProductTitle);
    SetVersionText(constants.VersionText);
}

void ProductInfo::SetSettingsFile(std::string_view value)
{
    SetPathUnlessShort(settingsFile_, value);
}
void ProductInfo::SetFormatFile(std::string_view value)
{
    SetPathUnlessShort(formatFile_, value);
}
void ProductInfo::SetProductTitle(std::string_view value)
{
    SetUnlessEmpty(productTitle_, value);
}
void ProductInfo::SetVersionText(std::string_view value)
{
    SetUnlessEmpty(versionText_, value);
}

std::string FileVersionText(int major, int minor, int release, int build)
{
    return " " + std::to_string(major) + "." + std::to_string(minor) + std::to_string(release) +
           std::to_string(build) + " ";
}

std::string FileVersionText()
{
    return FileVersionText(kVersionMajor, kVersionMinor, kVersionRelease, kVersionBuild);
}

} // namespace varno
