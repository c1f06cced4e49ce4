// Profile files: the modern formats joining both catalogs after their own categories, the user's own
// files beside the settings file, a malformed one skipped by name, and the quality choices.
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/global_object.h"
#include "profiles/profile_files.h"
#include "profiles/quality_choice.h"
#include "profiles/settings_keys.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// One valid profile that serves both as a user file on disk and as the parser's good case. Its
// VideoBitRate list has two entries, "High (CRF 20)" and "1000", so iVideoBitRate=0 lies inside
// it.
constexpr const char* kSharedProfile = "[mine]\n"
                                       "Name=My Phone HEVC (*.mp4)\n"
                                       "Category=Shared\n"
                                       "FileExt=mp4\n"
                                       "VideoBitRate=High (CRF 20),1000\n"
                                       "VideoEncoder=h265\n"
                                       "AudioEncoder=aac\n"
                                       "iVideoBitRate=0\n";

// Loading profile files adds categories that Catalog keeps between calls. Clearing the extra
// profiles after each test returns both catalogs to their built-in sizes before the next test
// counts them.
class ProfileFiles : public ::testing::Test
{
protected:
    void TearDown() override { SetExtraProfiles({}); }
    TempFolder folder;
};

TEST_F(ProfileFiles, ModernFormatsFollowEachEditionsOwnCategoriesAndKeepTheirCodes)
{
    // The built-in sizes are taken before loading, so the "+ 1" below measures exactly the
    // categories the load adds.
    const std::size_t general = BuiltInCatalog(Edition::General).size();
    const std::size_t zune = BuiltInCatalog(Edition::Zune).size();
    // The settings path names a file that is never created, so only the modern-format data file is
    // read. An empty message list means no file or section was skipped.
    ASSERT_TRUE(LoadProfileFiles(DataFile(kModernFormatFileName), folder.File("none")).empty());

    // Each pair gives an edition and the code its first modern profile must carry. The two
    // editions number their profiles separately, so the same profile gets a different code in
    // each.
    for (auto [edition, firstCode] : {std::pair{Edition::General, 2800}, std::pair{Edition::Zune, 300}}) {
        const std::vector<CatalogCategory>& catalog = Catalog(edition);
        // Exactly one category joins each catalog, and the next check shows it comes last, after
        // the edition's own categories.
        ASSERT_EQ(catalog.size(), (edition == Edition::General ? general : zune) + 1);
        EXPECT_EQ(catalog.back().Name, "Modern formats");
        const std::optional<ProfileEntry> hevc = FindProfile(edition, firstCode);
        ASSERT_TRUE(hevc);
        EXPECT_EQ(hevc->Name, "H.265/HEVC Video (*.mp4)");
        // The profile's parameters stand behind the edition's own file under the new code; the edition's
        // own sections read as before.
        const std::string editionFile =
            edition == Edition::General ? "varnovideoformat.ini" : "varnozuneformat.ini";
        // FormatParameterFile answers for the edition's file plus the loaded profiles. The new
        // code's section comes from the modern file, while section 1 must match a direct read of
        // the edition's file.
        const IniFile format = FormatParameterFile(DataFile(editionFile), edition);
        EXPECT_EQ(format.ReadString(settings::FormatSection(firstCode), "VideoEncoder", ""), "h265");
        // The defaults differ ("" and "-"), so a FileExt missing on both sides would still fail
        // the comparison.
        EXPECT_EQ(format.ReadString(settings::FormatSection(1), "FileExt", ""),
                  IniFile(DataFile(editionFile)).ReadString(settings::FormatSection(1), "FileExt", "-"));
    }
    EXPECT_EQ(FindProfile(Edition::General, 2805)->Name, "Change container, no re-encoding: MP4 (*.mp4)");
}

// Three files go in the profiles folder: a valid .ini, an .ini with an unknown encoder, and a
// .txt. The single message below shows the .txt is passed over silently, not reported.
TEST_F(ProfileFiles, UserFilesBesideTheSettingsJoinTheCatalogAndMalformedOnesAreSkippedByName)
{
    // A writable program folder keeps the settings file, so the user's profiles are read from beside it.
    const ProductInfo files = ProductInfo::ForEdition(Edition::Zune, folder.Path());
    ASSERT_EQ(files.SettingsFile(), folder.File("varnozunevideoconverter.ini"));
    const std::string profiles = folder.File("profiles");
    std::filesystem::create_directories(profiles);
    WriteTextFile(profiles + "/a-shared.ini", kSharedProfile);
    WriteTextFile(profiles + "/b-broken.ini", "[oops]\nName=Broken\nFileExt=mp4\nVideoEncoder=h266\n");
    WriteTextFile(profiles + "/notes.txt", "not a profile file");

    const std::vector<std::string> messages = LoadProfileFiles(files);

    ASSERT_EQ(messages.size(), 1u);
    // The message names the file without its folder, then the section and the offending value.
    EXPECT_EQ(messages[0], "profile file b-broken.ini skipped: [oops] names an unknown VideoEncoder 'h266'");
    const std::vector<CatalogCategory>& catalog = Catalog(Edition::Zune);
    // The valid file brings its own Category=Shared, which becomes the last category.
    EXPECT_EQ(catalog.back().Name, "Shared");
    EXPECT_EQ(catalog.back().Profiles, std::vector<std::string>{"My Phone HEVC (*.mp4)"});
    // FormatCode(category index, profile index) gives the code of the first profile in that last
    // category. The parameters read under it keep the whole VideoBitRate list verbatim, comma
    // included.
    const int code = FormatCode(static_cast<int>(catalog.size()) - 1, 0);
    const IniFile format = FormatParameterFile(DataFile("varnozuneformat.ini"), Edition::Zune);
    EXPECT_EQ(format.ReadString(settings::FormatSection(code), "VideoBitRate", ""), "High (CRF 20),1000");
}

// Each malformed text yields no profiles at all, not just no bad section. In the duplicate-name
// case, section [a] is valid on its own, yet the file still gives nothing.
TEST(ProfileFile, MalformedFilesNameTheirFault)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string Text;
        const char* Error;
    };
    // The last case uses the "s" suffix so the std::string keeps the embedded NUL; a plain literal
    // would end at it.
    const Case cases[] = {
        {"", "it holds no [section] with a profile"},
        {"Name=x\n", "it holds no [section] with a profile"},
        {"[a]\nFileExt=mp4\nVideoEncoder=h264\n", "[a] has no Name"},
        {"[a]\nName=A\nVideoEncoder=h264\n", "[a] has no plain FileExt (such as mp4)"},
        {"[a]\nName=A\nFileExt=../mp4\nVideoEncoder=h264\n", "[a] has no plain FileExt (such as mp4)"},
        {"[a]\nName=A\nFileExt=mp4\n", "[a] names neither a VideoEncoder nor an AudioEncoder"},
        {"[a]\nName=A\nFileExt=mp4\nAudioEncoder=aac,speex\n", "[a] names an unknown AudioEncoder 'speex'"},
        {"[a]\nName=A\nFileExt=mp4\nVideoEncoder=h264\nVideoBitRate=1,2\niVideoBitRate=2\n",
         "[a] has iVideoBitRate=2 outside its VideoBitRate list"},
        {"[a]\nName=A\nFileExt=mp4\nVideoEncoder=h264\n[b]\nName=A\nFileExt=mkv\nVideoEncoder=h264\n",
         "the name 'A' is given twice"},
        {"[a]\nName=A\0\nFileExt=mp4\n"s, "it is not a text file"},
    };
    for (const Case& c : cases) {
        const ProfileFileResult result = ParseProfileFile(c.Text, "x.ini");
        EXPECT_TRUE(result.Profiles.empty()) << c.Error;
        EXPECT_EQ(result.Error, std::string("profile file x.ini skipped: ") + c.Error);
    }
    const ProfileFileResult good = ParseProfileFile(kSharedProfile, "x.ini");
    EXPECT_TRUE(good.Error.empty()) << good.Error;
    ASSERT_EQ(good.Profiles.size(), 1u);
    EXPECT_EQ(good.Profiles[0].Category, "Shared");
}

// A quality entry is "<word> (CRF n)", matched without regard to case and surrounding spaces. A
// bare number, a missing level, missing parentheses or level 64 is not one.
TEST(QualityChoice, WordsAndLevelsPickTheProfilesOwnEntries)
{
    EXPECT_EQ(QualityLevel("High (CRF 20)"), 20);
    EXPECT_EQ(QualityLevel(" low (crf 0) "), 0);
    for (const char* notQuality : {"2000", "as source", "High (CRF 64)", "High (CRF x)", "High CRF 20"})
        EXPECT_FALSE(QualityLevel(notQuality)) << notQuality;

    const std::vector<std::string> offered = {"High (CRF 22)", "Medium (CRF 26)", "as source", "1000"};
    // A word picks the profile's own entry by its word, whatever its case, with that entry's level
    // (26, 22). A number not in the list builds a "Quality (CRF n)" entry.
    EXPECT_EQ(OfferedQualityChoice(offered, "medium"), "Medium (CRF 26)");
    EXPECT_EQ(OfferedQualityChoice(offered, "HIGH"), "High (CRF 22)");
    EXPECT_EQ(OfferedQualityChoice(offered, "30"), "Quality (CRF 30)");
    EXPECT_FALSE(OfferedQualityChoice(offered, "best"));
    EXPECT_FALSE(OfferedQualityChoice(offered, "64"));
    // Without any quality entry in the list, even an in-range level is refused.
    EXPECT_FALSE(OfferedQualityChoice({"1000", "2000"}, "20")) << "a profile without quality entries";
}

} // namespace
} // namespace varno::test
