// The one product-information object: title, version text, file paths and web addresses of the
// edition in force, read by every window.
#pragma once

#include "profiles/edition.h"
#include "profiles/web_addresses.h"

#include <string>
#include <string_view>

namespace varno {

class ProductInfo
{
public:
    ProductInfo() = default;

    // Applies the general constants, then (for the Zune edition) the Zune constants over them. File
    // names are placed by the location rule of `SettingsFolder`, `FormatFolder` and `ManualFile` for
    // `executableFolder`.
    static ProductInfo ForEdition(Edition edition, const std::string& executableFolder,
                                  WebAddresses addresses = BuiltWebAddresses());

    // Assigns one edition's constants through the setters; `settingsFolder` and `formatFolder` end in "/".
    void ApplyConstants(const EditionConstants& constants, const std::string& settingsFolder,
                        const std::string& formatFolder);

    const std::string& SettingsFile() const { return settingsFile_; }
    const std::string& FormatFile() const { return formatFile_; }
    const std::string& ProductTitle() const { return productTitle_; }
    const std::string& VersionText() const { return versionText_; }
    // The manual installed with the program; empty when there is none.
    const std::string& ManualFile() const { return manualFile_; }
    const WebAddresses& Addresses() const { return addresses_; }

    // Setters ignore values that cannot be right: empty texts, and paths of 3 characters or fewer.
    void SetSettingsFile(std::string_view value);
    void SetFormatFile(std::string_view value);
    void SetProductTitle(std::string_view value);
    void SetVersionText(std::string_view value);

private:
    std::string settingsFile_;
    std::string formatFile_;
    std::string productTitle_;
    std::string versionText_;
    std::string manualFile_;
    WebAddresses addresses_;
};

// " " + major + "." + minor + release + build + " ": version 3.3.0.0 gives " 3.300 ".
std::string FileVersionText(int major, int minor, int release, int build);
// The text for the version this program was built as.
std::string FileVersionText();

} // namespace varno
