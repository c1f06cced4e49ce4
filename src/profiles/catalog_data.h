// The profile catalogs of both editions: categories, their profiles and the output-format combo lists.
#pragma once

#include "profiles/edition.h"

#include <optional>
#include <string>
#include <vector>

namespace varno {

struct CatalogCategory
{
    std::string Name;
    std::vector<std::string> Profiles; // in position order
};

// A profile's code: category index x 100 + its position within the category.
constexpr int FormatCode(int categoryIndex, int position)
{
    return categoryIndex * 100 + position;
}

const std::vector<CatalogCategory>& GeneralCatalog();
const std::vector<CatalogCategory>& ZuneCatalog();
// The edition's own categories, then the categories of the profile files read at start.
const std::vector<CatalogCategory>& Catalog(Edition edition);
// The edition's own categories alone.
const std::vector<CatalogCategory>& BuiltInCatalog(Edition edition);
// Takes the profile files' categories (see profiles/extra_profiles.h) into both catalogs.
void RefreshCatalogs();

// The hidden output-format combo's items: another wording of the same offers, kept as written.
const std::vector<std::string>& GeneralFormatComboItems();
const std::vector<std::string>& ZuneFormatComboItems();
const std::vector<std::string>& FormatComboItems(Edition edition);
// Rows the combo's drop-down shows: min(item count, 20).
int FormatComboDropDownCount(Edition edition);

struct ProfileEntry
{
    int Code = 0;
    int CategoryIndex = 0;
    std::string Category;
    std::string Name;
};

// Every profile of the edition in catalog order.
std::vector<ProfileEntry> CatalogProfiles(Edition edition);
std::optional<ProfileEntry> FindProfile(Edition edition, int code);

} // namespace varno
