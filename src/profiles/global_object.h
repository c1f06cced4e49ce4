// The one product-information object: title, version text, file paths and web endpoints of the
// edition in force, read by every window.
#pragma once

#include "profiles/edition.h"

#include <string>
#include <string_view>

namespace varno {

class ProductInfo
{
public:
    ProductInfo() = default;

    // Applies the general constants, then (for the Zune edition) the Zune constants over them. File
    // names are placed by the location rule of `SettingsFolder` and `FormatFolder` for `executableFolder`.
    static ProductInfo ForEdition(Edition edition, const std::string& executableFolder);

    // Assigns one edition's constants through the setters; `settingsFolder` and `formatFolder` end in "/".
    void ApplyConstants(const EditionConstants& constants, const std::string& settingsFolder,
                        const std::string& formatFolder);

    const std::string& HelpUrl() const { return helpUrl_; }
    const std::string& SettingsFile() const { return settingsFile_; }
    const std::string& FormatFile() const { return formatFile_; }
    const std::string& ProductTitle() const { return productTitle_; }
    const std::string& VersionText() const { return versionText_; }
    const std::string& DownloadUrl() const { return downloadUrl_; }
    const std::string& WebSiteUrl() const { return webSiteUrl_; }

    // Setters ignore values that cannot be right: empty texts, and paths of 3 characters or fewer.
    void SetHelpUrl(std::string_view value);
    void SetSettingsFile(std::string_view value);
    void SetFormatFile(std::string_view value);
    void SetProductTitle(std::string_view value);
    void SetVersionText(std::string_view value);
    void SetDownloadUrl(std::string_view value);
    void SetWebSiteUrl(std::string_view value);

private:
    std::string helpUrl_;
    std::string settingsFile_;
    std::string formatFile_;
    std::string productTitle_;
    std::string versionText_;
    std::string downloadUrl_;
    std::string webSiteUrl_;
};

// " " + major + "." + minor + release + build + " ": version 3.3.0.0 gives " 3.300 ".
std::string FileVersionText(int major, int minor, int release, int build);
// The text for the version this program was built as.
std::string FileVersionText();

} // namespace varno
