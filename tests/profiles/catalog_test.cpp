/*
 * Checks the profile catalog for both editions and the CatalogList that shows it as category rows
 * which expand into profile rows. The data tests fix category and profile counts, codes, names and
 * combo-box wording. The list tests build rows from an IniFile: its lstformat section keeps each
 * category's expanded state by index, and its settings section keeps the chosen format name and
 * code. BuildCatalog runs before Rows, ToggleCategory or Press, and returns the name shown for the
 * chosen profile.
 */
#include "profiles/catalog_data.h"
#include "profiles/catalog_list.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <set>

namespace varno {
namespace {

using test::TempFolder;

// Sums the profile list sizes over every category of the edition.
int ProfileCount(Edition edition)
{
    int count = 0;
    for (const CatalogCategory& category : Catalog(edition))
        count += static_cast<int>(category.Profiles.size());
    return count;
}

TEST(Catalog, EditionsHoldTheirCategoriesProfilesAndCodes)
{
    EXPECT_EQ(Catalog(Edition::General).size(), 28u);
    EXPECT_EQ(ProfileCount(Edition::General), 121);
    EXPECT_EQ(Catalog(Edition::Zune).size(), 3u);
    EXPECT_EQ(ProfileCount(Edition::Zune), 20);

    struct Case
    {
        Edition edition;
        int code;
        const char* name;
        const char* category;
    } cases[] = {
        {Edition::General, 0, "iPod Video MPEG-4 (*.mp4)", "Apple iPod"},
        {Edition::General, 2105, "HD MPEG-4 Video (*.mp4)", "HD Video"},
        {Edition::General, 2108, "HD MPEG2-TS Video (*.ts)", "HD Video"},
        {Edition::General, 1300, "Nitendeo Wii AVI Video (*.avi)", "Nitendeo WII"},
        {Edition::General, 2200, "DVD - NTSC MPEG-2 Moive (*.mpg)", "DVD Video"},
        {Edition::General, 2706, "AC-3 Audio Codec (*.ac3)", "General Audio formates"},
        {Edition::Zune, 2, "ZUNE - Windows Media Video (*.wmv)", "Zune Video"},
        {Edition::Zune, 109, "DV - PAL -Digital Video Format (*.dv)", "General Video formates"},
        {Edition::Zune, 201, "AAC Advenced Audio Codec (*.aac)", "General Audio formates"},
    };
    for (const Case& c : cases) {
        std::optional<ProfileEntry> profile = FindProfile(c.edition, c.code);
        ASSERT_TRUE(profile) << c.code;
        EXPECT_EQ(profile->Name, c.name);
        EXPECT_EQ(profile->Category, c.category);
    }
    // Code 3 is not in Zune's set, 2707 follows the audio code 2706, and -1 is refused.
    EXPECT_FALSE(FindProfile(Edition::Zune, 3));
    EXPECT_FALSE(FindProfile(Edition::General, 2707));
    EXPECT_FALSE(FindProfile(Edition::General, -1));

    std::set<int> zuneCodes;
    for (const ProfileEntry& entry : CatalogProfiles(Edition::Zune))
        zuneCodes.insert(entry.Code);
    EXPECT_EQ(zuneCodes, (std::set<int>{0,   1,   2,   100, 101, 102, 103, 104, 105, 106,
                                        107, 108, 109, 200, 201, 202, 203, 204, 205, 206}));
    // Zune's last two categories hold the same profile lists as General's last two.
    EXPECT_EQ(Catalog(Edition::Zune)[1].Profiles, Catalog(Edition::General)[26].Profiles);
    EXPECT_EQ(Catalog(Edition::Zune)[2].Profiles, Catalog(Edition::General)[27].Profiles);
}

TEST(Catalog, OutputFormatComboListsKeepTheirWording)
{
    const auto& general = FormatComboItems(Edition::General);
    ASSERT_EQ(general.size(), 56u);
    // The wording is compared character for character, including the doubled space before the
    // extension.
    EXPECT_EQ(general[1], "iPod Video H.264  (*.mp4)");
    EXPECT_EQ(general[55], "OGG Vorbis Audio Codec (*.ogg)");
    const auto& zune = FormatComboItems(Edition::Zune);
    ASSERT_EQ(zune.size(), 10u);
    EXPECT_EQ(zune[0], "ZUNE - MPEG-4 Video ( *.mp4)");
    EXPECT_EQ(FormatComboDropDownCount(Edition::General), 20);
    EXPECT_EQ(FormatComboDropDownCount(Edition::Zune), 10);
}

class CatalogListTest : public ::testing::Test
{
protected:
    TempFolder folder;
    IniFile settings{folder.File("s.ini")};
    // Each test gets a fresh General list and an empty settings file in its own temporary folder.
    CatalogList list{Edition::General};

    // FindRow searches the current rows, so its result moves as categories expand and collapse.
    int RowOf(const std::string& text) const { return list.FindRow(text); }
};

TEST_F(CatalogListTest, WithoutSettingsEveryCategoryIsCollapsedAndTheDefaultCodesNameShows)
{
    EXPECT_EQ(list.BuildCatalog(settings), "iPod Video H.264 (*.mp4)") << "code 1, which a run uses";
    ASSERT_EQ(list.Rows().size(), 28u);
    for (const CatalogRow& row : list.Rows()) {
        EXPECT_TRUE(row.Info.IsCategory);
        EXPECT_TRUE(row.Info.Collapsed);
    }
    EXPECT_EQ(list.ItemIndex(), -1) << "its category is collapsed";
    // ProfileNames is indexed by category, then profile; category 21 holds nine HD profiles at 0
    // to 8, so index 9 is empty.
    EXPECT_EQ(list.ProfileNames()[21][5], "HD MPEG-4 Video (*.mp4)");
    EXPECT_EQ(list.ProfileNames()[21][9], "");
    EXPECT_EQ(list.BuiltHeight(), 362);
    // The popup is 20 pixels per row plus 20, capped at 386: 28 rows give 580, so the cap applies.
    EXPECT_EQ(list.PopupHeight(), 28 * 20 + 20 > 386 ? 386 : 28 * 20 + 20);

    CatalogList zune(Edition::Zune);
    EXPECT_EQ(zune.BuildCatalog(settings), "ZUNE - MPEG-4 AVC Video (*.mp4)");
    EXPECT_EQ(zune.Rows().size(), 3u) << "only the edition's own catalog is listed";
    EXPECT_EQ(zune.BuiltHeight(), 80);
    EXPECT_EQ(zune.PopupHeight(), 80);
}

TEST_F(CatalogListTest, ExpandingAndCollapsingTouchesOnlyTheCategoryItself)
{
    list.BuildCatalog(settings);
    int hd = RowOf("HD Video");
    // Expanding HD Video inserts its nine profile rows right after it, and the sixth of them
    // carries code 2105.
    ASSERT_TRUE(list.ToggleCategory(hd));
    ASSERT_EQ(list.Rows().size(), 28u + 9u);
    const CatalogRow& sixth = list.Rows()[static_cast<std::size_t>(hd) + 6];
    EXPECT_EQ(sixth.Text, "HD MPEG-4 Video (*.mp4)");
    EXPECT_TRUE(sixth.Info.IsProfile);
    EXPECT_EQ(sixth.Info.Code, 2105);

    int dvd = RowOf("DVD Video");
    list.ToggleCategory(dvd);
    ASSERT_EQ(list.Rows().size(), 28u + 9u + 2u);
    list.ToggleCategory(hd);
    EXPECT_EQ(list.Rows().size(), 28u + 2u) << "collapsing removes only the category's own rows";
    // DVD Video moved up when HD Video collapsed, so its row is looked up again instead of reusing
    // dvd.
    EXPECT_EQ(list.Rows()[static_cast<std::size_t>(RowOf("DVD Video")) + 1].Info.Code, 2200);

    EXPECT_FALSE(list.ToggleCategory(RowOf("DVD - PAL MPEG-2 Moive (*.mpg)")))
        << "profile rows do not toggle";
    // An index past the rows is refused as well.
    EXPECT_FALSE(list.ToggleCategory(999));
}

TEST_F(CatalogListTest, PressesExpandInTheGlyphAreaAndSelectProfiles)
{
    list.BuildCatalog(settings);
    int psp = RowOf("Sony PSP");
    // Sony PSP holds five profiles, so the glyph press takes the list from 28 to 33 rows.
    EXPECT_FALSE(list.Press(psp, 10, settings)) << "a press on the glyph expands without selecting";
    EXPECT_EQ(list.Rows().size(), 33u);
    EXPECT_FALSE(list.Press(psp, 100, settings)) << "a press on a category's text does nothing";
    EXPECT_EQ(list.Rows().size(), 33u);
    // Neither press stored a format code.
    EXPECT_EQ(settings.ReadString("settings", "FormatCode", "none"), "none");

    // A press on a profile row, the fourth below Sony PSP, returns that profile and writes its
    // name and code to the settings section at once.
    std::optional<CurrentProfile> chosen = list.Press(psp + 4, 150, settings);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->CurrentFormatName, "PSP H.264/AVC Video (*.mp4)");
    EXPECT_EQ(chosen->CurrentFormatCode, "403");
    EXPECT_EQ(settings.ReadString("settings", "FormatName", ""), "PSP H.264/AVC Video (*.mp4)");
    EXPECT_EQ(settings.ReadString("settings", "FormatCode", ""), "403");
    EXPECT_EQ(ReadCurrentProfile(settings).CurrentFormatCode, "403");
}

TEST_F(CatalogListTest, StoredStatesRestoreExpandedCategoriesAndTheChosenRow)
{
    // lstformat keys are category indexes and 0 marks a category as expanded.
    settings.WriteString("lstformat", "3", "0");
    settings.WriteString("lstformat", "5", "junk");
    // The stored name is trimmed of spaces before it is looked up.
    settings.WriteString("settings", "FormatName", "  GPhone MPEG-4 Movie (*.mp4) ");
    EXPECT_EQ(list.BuildCatalog(settings), "GPhone MPEG-4 Movie (*.mp4)");
    // Category 3 expands with its single profile row, 28 to 29 rows, and that row is selected.
    EXPECT_EQ(list.Rows().size(), 29u);
    EXPECT_EQ(list.ItemIndex(), RowOf("GPhone MPEG-4 Movie (*.mp4)"));
    EXPECT_FALSE(list.Rows()[3].Info.Collapsed);
    // Row 6 is category 5, shifted down by one because category 3's profile row sits at 4.
    EXPECT_TRUE(list.Rows()[6].Info.Collapsed) << "a value that is not a number reads as collapsed";
}

TEST_F(CatalogListTest, WithoutAStoredNameTheStoredCodeIsNamedAsTheEditionCallsIt)
{
    struct Case
    {
        Edition CatalogEdition;
        const char* Code;
        const char* Name;
    };
    const Case cases[] = {
        {Edition::General, "403", "PSP H.264/AVC Video (*.mp4)"},
        {Edition::Zune, "2", "ZUNE - Windows Media Video (*.wmv)"},
        {Edition::Zune, "403", ""}, // a code the edition does not have names nothing
        {Edition::General, "junk", "iPod Video H.264 (*.mp4)"},
    };
    // A new list per case reads the code written just before it.
    for (const Case& c : cases) {
        settings.WriteString("settings", "FormatCode", c.Code);
        CatalogList catalog(c.CatalogEdition);
        EXPECT_EQ(catalog.BuildCatalog(settings), c.Name) << c.Code;
    }
    EXPECT_EQ(settings.ReadString("settings", "FormatName", "<none>"), "<none>") << "showing stores nothing";
}

TEST_F(CatalogListTest, SavingTheStateWritesEveryCategory)
{
    list.BuildCatalog(settings);
    // GPhone is the only category expanded, so it alone is written as 0.
    list.ToggleCategory(RowOf("GPhone"));
    list.SaveCatalogState(settings);
    for (int index = 0; index < 28; ++index)
        EXPECT_EQ(settings.ReadString("lstformat", std::to_string(index), "?"), index == 3 ? "0" : "1")
            << index;
}

TEST(CurrentProfileTest, DefaultsOfTheMainWindow)
{
    TempFolder folder;
    // A settings file that does not exist yields the defaults for the name and code.
    CurrentProfile current = ReadCurrentProfile(IniFile(folder.File("none.ini")));
    EXPECT_EQ(current.CurrentFormatName, "iPod Video MPEG-4");
    EXPECT_EQ(current.CurrentFormatCode, "1");
}

} // namespace
} // namespace varno
