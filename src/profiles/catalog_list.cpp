/*
 * Keeps one edition's collapsible catalog list: category rows, each followed by its profile rows
 * unless collapsed, and one selected row index. BuildCatalog fills the rows from Catalog and the
 * stored collapsed flags, then selects the stored profile. ToggleCategory, Press and SelectProfile
 * change rows and selection later, keeping the index on the same row while that row exists.
 * Category rows carry their category index as Code and profile rows their FormatCode; these are
 * also the keys and values written to settings.
 */
#include "profiles/catalog_list.h"

#include "base/text_rules.h"
#include "profiles/catalog_data.h"
#include "profiles/settings_keys.h"

#include <algorithm>

namespace varno {

CurrentProfile ReadCurrentProfile(const IniFile& settings)
{
    IniDocument document = settings.LoadSection(settings::kSection);
    // A code that is no number is read as the default, as a run reads it, so the combos show the
    // profile the run converts with.
    const std::optional<std::string> code = document.Value(settings::kSection, settings::kFormatCode);
    // A stored code "abc" is returned as the default number's text, and a missing name gives the
    // short default name.
    const int number = code ? ParseInteger(*code).value_or(settings::kFormatCodeDefaultNumber)
                            : settings::kFormatCodeDefaultNumber;
    return {document.Value(settings::kSection, settings::kFormatName)
                .value_or(std::string(settings::kFormatNameShortDefault)),
            std::to_string(number)};
}

CatalogList::CatalogList(Edition edition) : edition_(edition) {}

void CatalogList::SetItemIndex(int row)
{
    // Any row ValidRow rejects clears the selection to -1 rather than keeping the old one.
    itemIndex_ = ValidRow(row) ? row : -1;
}

std::vector<CatalogRow> CatalogList::ProfileRows(int categoryIndex, int positions) const
{
    std::vector<CatalogRow> profiles;
    const auto& names = profileNames_[static_cast<std::size_t>(categoryIndex)];
    for (int position = 0; position < positions && position < static_cast<int>(names.size()); ++position) {
        const std::string& name = names[static_cast<std::size_t>(position)];
        // Empty slots are skipped without shifting codes: each row's code uses its slot position,
        // not its place among the returned rows.
        if (!name.empty())
            profiles.push_back({name, CatalogItem{true, false, false, FormatCode(categoryIndex, position)}});
    }
    return profiles;
}

std::string CatalogList::BuildCatalog(const IniFile& settings)
{
    for (auto& category : profileNames_)
        category.fill(std::string());
    rows_.clear();
    itemIndex_ = -1;

    IniDocument stored = settings.LoadSection(settings::kCatalogSection);
    const std::vector<CatalogCategory>& categories = Catalog(edition_);
    // Categories beyond the slot array's size get no row at all, and profiles beyond a category's
    // slot count are left out.
    for (std::size_t index = 0; index < categories.size() && index < profileNames_.size(); ++index) {
        int categoryIndex = static_cast<int>(index);
        std::optional<std::string> value = stored.Value(settings::kCatalogSection, std::to_string(index));
        std::optional<int> number = value ? ParseInteger(*value) : std::nullopt;
        // A stored number collapses the category unless it is 0; a missing or non-numeric value
        // falls back to the default.
        bool collapsed = number ? *number != 0 : settings::kCategoryCollapsedDefault;
        rows_.push_back({categories[index].Name, CatalogItem{false, true, collapsed, categoryIndex}});

        const std::vector<std::string>& profiles = categories[index].Profiles;
        for (std::size_t position = 0; position < profiles.size() && position < profileNames_[index].size();
             ++position)
            profileNames_[index][position] = profiles[position];
        if (!collapsed) {
            std::vector<CatalogRow> profileRows = ProfileRows(categoryIndex, kBuildPositions);
            rows_.insert(rows_.end(), profileRows.begin(), profileRows.end());
        }
    }
    // Runs after all rows exist, so FindRow sees every expanded profile. A profile inside a
    // collapsed category is not a row and leaves no selection.
    return SelectStoredProfile(settings);
}

void CatalogList::SaveCatalogState(const IniFile& settings) const
{
    settings.Update([this](IniDocument& document) { return WriteCatalogState(document); });
}

bool CatalogList::WriteCatalogState(IniDocument& document) const
{
    bool ok = true;
    for (const CatalogRow& row : rows_) {
        // The key is the category index, matching what BuildCatalog reads. SetValue runs before
        // `&& ok`, so every category is written even after a failure.
        if (row.Info.IsCategory)
            ok = document.SetValue(settings::kCatalogSection, std::to_string(row.Info.Code),
                                   row.Info.Collapsed ? "1" : "0") &&
                 ok;
    }
    return ok;
}

int CatalogList::FindRow(std::string_view text) const
{
    // Returns the first exact match, which may be a category row with the same name.
    std::string wanted = Trim(text);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Text == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CatalogList::StoredProfileName(const IniFile& settings) const
{
    const IniDocument stored = settings.LoadSection(settings::kSection);
    if (std::optional<std::string> name = stored.Value(settings::kSection, settings::kFormatName))
        return *name;
    // Without a stored name the box names the profile a run converts with: the stored code, or the
    // default one, as this edition calls it.
    const int code =
        settings.ReadInteger(settings::kSection, settings::kFormatCode, settings::kFormatCodeDefaultNumber);
    const std::optional<ProfileEntry> profile = FindProfile(edition_, code);
    return profile ? profile->Name : std::string();
}

std::string CatalogList::SelectStoredProfile(const IniFile& settings)
{
    std::string name = StoredProfileName(settings);
    itemIndex_ = FindRow(name);
    return name;
}

bool CatalogList::ToggleCategory(int row)
{
    if (!ValidRow(row) || !rows_[static_cast<std::size_t>(row)].Info.IsCategory)
        return false;
    CatalogItem& category = rows_[static_cast<std::size_t>(row)].Info;
    auto first = rows_.begin() + row + 1;
    if (category.Collapsed) {
        std::vector<CatalogRow> profiles = ProfileRows(category.Code, kExpandPositions);
        category.Collapsed = false;
        rows_.insert(first, profiles.begin(), profiles.end());
        // Rows after the category move down by the number inserted, so a selection below it stays
        // on the same row.
        if (itemIndex_ > row)
            itemIndex_ += static_cast<int>(profiles.size());
    } else {
        // A category's profiles run up to the next category row or the end of the list.
        auto last = std::find_if(first, rows_.end(), [](const CatalogRow& r) { return r.Info.IsCategory; });
        int removed = static_cast<int>(last - first);
        category.Collapsed = true;
        rows_.erase(first, last);
        // A selection below the removed rows moves up by their count, and one inside them falls
        // back to the category row. With the category at row 3 and profiles in rows 4 to 7,
        // selection 6 becomes 3 and selection 9 becomes 5.
        if (itemIndex_ > row + removed)
            itemIndex_ -= removed;
        else if (itemIndex_ > row)
            itemIndex_ = row;
    }
    return true;
}

std::optional<CurrentProfile> CatalogList::SelectProfile(int row, const IniFile& settings)
{
    if (!ValidRow(row) || !rows_[static_cast<std::size_t>(row)].Info.IsProfile)
        return std::nullopt;
    const CatalogRow& profile = rows_[static_cast<std::size_t>(row)];
    CurrentProfile current{profile.Text, std::to_string(profile.Info.Code)};
    // Name and code are written together in one Update call.
    settings.Update([&](IniDocument& document) {
        return document.SetValue(settings::kSection, settings::kFormatName, current.CurrentFormatName) &&
               document.SetValue(settings::kSection, settings::kFormatCode, current.CurrentFormatCode);
    });
    itemIndex_ = row;
    return current;
}

std::optional<CurrentProfile> CatalogList::Press(int row, int x, const IniFile& settings)
{
    // A profile row is never toggled, so row still indexes the pressed profile when SelectProfile
    // stores it. A category press returns nothing and stores nothing.
    if (!PressWithoutStoring(row, x))
        return std::nullopt;
    return SelectProfile(row, settings);
}

std::optional<CurrentProfile> CatalogList::PressWithoutStoring(int row, int x)
{
    if (!ValidRow(row))
        return std::nullopt;
    // A press in the glyph area toggles; on a profile row ToggleCategory does nothing.
    if (x < kGlyphAreaWidth)
        ToggleCategory(row);
    itemIndex_ = row;
    const CatalogRow& pressed = rows_[static_cast<std::size_t>(row)];
    if (!pressed.Info.IsProfile)
        return std::nullopt;
    return CurrentProfile{pressed.Text, std::to_string(pressed.Info.Code)};
}

int CatalogList::BuiltHeight() const
{
    int rows = static_cast<int>(rows_.size());
    // Gives one spare row below the rows until the rows alone reach 363; from there the height is
    // a fixed 362.
    return rows * kRowHeight < 363 ? (rows + 1) * kRowHeight : 362;
}

int CatalogList::PopupHeight() const
{
    return std::min(static_cast<int>(rows_.size()) * kRowHeight + kRowHeight, 386);
}

int CatalogList::DialogListHeight() const
{
    constexpr int kDialogListLimit = 247;
    const int rowsHeight = static_cast<int>(rows_.size()) * kRowHeight;
    // Past the 247 limit the height is the limit itself, with no spare row added.
    return rowsHeight > kDialogListLimit ? kDialogListLimit : rowsHeight + kRowHeight;
}

} // namespace varno
