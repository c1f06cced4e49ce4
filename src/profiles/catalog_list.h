// The catalog list's rows and rules, without a widget: building, expanding and collapsing categories,
// selecting a profile, saving the collapsed states. The main window's pop-up list and the output
// settings dialog draw these rows and forward their mouse input here.
#pragma once

#include "profiles/edition.h"
#include "profiles/ini_file.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// The object attached to each row.
struct CatalogItem
{
    bool IsProfile = false;
    bool IsCategory = false;
    bool Collapsed = false; // categories only
    int Code = 0;           // category index for a category row, format code for a profile row
};

struct CatalogRow
{
    std::string Text;
    CatalogItem Info;
};

// Display names by category index and position; empty where there is no profile.
using ProfileNameTable = std::array<std::array<std::string, 51>, 51>;

// The profile the user works with: set from the settings at first show and on every selection.
struct CurrentProfile
{
    std::string CurrentFormatName;
    std::string CurrentFormatCode; // decimal text
};

// "FormatName" and "FormatCode" as the main window reads them at first show.
CurrentProfile ReadCurrentProfile(const IniFile& settings);

class CatalogList
{
public:
    static constexpr int kRowHeight = 20;
    // Positions shown when the list is built, and when a category is expanded later.
    static constexpr int kBuildPositions = 31;
    static constexpr int kExpandPositions = 50;
    // A press this close to the left edge expands or collapses the row.
    static constexpr int kGlyphAreaWidth = 20;

    explicit CatalogList(Edition edition);

    Edition CatalogEdition() const { return edition_; }
    const std::vector<CatalogRow>& Rows() const { return rows_; }
    const ProfileNameTable& ProfileNames() const { return profileNames_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int row);

    // Fills the rows from the catalog with the collapsed states stored in "lstformat", then selects the
    // row named by `StoredProfileName`. Returns that name (the text for the "Output Format:" box).
    std::string BuildCatalog(const IniFile& settings);

    // Writes every category's collapsed state to "lstformat" ("1" collapsed, "0" expanded).
    void SaveCatalogState(const IniFile& settings) const;
    // The same into a document, for a caller that writes it with other values in one go.
    bool WriteCatalogState(IniDocument& document) const;

    // The row whose text equals `text` trimmed, or -1.
    int FindRow(std::string_view text) const;
    // The stored "FormatName"; without one, the edition's name of the stored (or default) code, empty
    // when the edition has no profile of that code.
    std::string StoredProfileName(const IniFile& settings) const;
    // Selects the row named by `StoredProfileName` (or none) and returns that name.
    std::string SelectStoredProfile(const IniFile& settings);

    // Expands a collapsed category or collapses an expanded one; nothing on a profile row.
    // Returns true when the rows changed.
    bool ToggleCategory(int row);

    // Stores the profile of `row` as the chosen one ("FormatName", "FormatCode") and returns it.
    // Nothing for a row that is not a profile.
    std::optional<CurrentProfile> SelectProfile(int row, const IniFile& settings);

    // A left mouse press at `x` pixels from the list's left edge on `row`: the glyph area expands or
    // collapses, then a press on a profile row selects it (the caller hides the list).
    std::optional<CurrentProfile> Press(int row, int x, const IniFile& settings);
    // The same press without storing the chosen profile: the output settings dialog keeps its choice
    // until OK.
    std::optional<CurrentProfile> PressWithoutStoring(int row, int x);

    // Height of the list right after it is built.
    int BuiltHeight() const;
    // Height of the pop-up when it opens: rows x 20 + 20, at most 386.
    int PopupHeight() const;
    // Height of the output settings dialog's list when it opens: rows x 20 + 20, or 247 once the rows
    // alone are higher than that.
    int DialogListHeight() const;

private:
    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }
    std::vector<CatalogRow> ProfileRows(int categoryIndex, int positions) const;

    Edition edition_;
    std::vector<CatalogRow> rows_;
    ProfileNameTable profileNames_{};
    int itemIndex_ = -1;
};

} // namespace varno
