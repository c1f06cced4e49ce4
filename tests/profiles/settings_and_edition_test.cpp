/*
 * These tests check two things. First, how program settings are read from an ini file: the
 * defaults for an absent, empty or invalid file, and keys matched regardless of case. Second, what
 * ProductInfo derives for each edition: title, version text, web addresses, and where the
 * settings, format and manual files lie. The file locations depend on whether the program's folder
 * is writable and whether an installed layout with share/varno sits beside it. ScopedHome points
 * the home (and configuration) folder into the temporary folder, so default paths can be compared
 * exactly.
 */
#include "devices/desktop_address.h"
#include "profiles/global_object.h"
#include "profiles/program_settings.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno {
namespace {

using test::ScopedHome;
using test::TempFolder;
using test::WriteTextFile;

// Every case gives the same defaults. The file may be absent or empty, or its values may be
// unusable: a word for a number, an empty value, 1.5, "--3", -2, "two".
TEST(ProgramSettingsTest, NoFileGivesEveryDefault)
{
    TempFolder folder;
    // Default output and snapshot folders are built from the home folder, here
    // "<temp>/home/videoconverter".
    const ScopedHome home(folder.File("home"));
    for (const std::string& content :
         {std::string("<absent>"), std::string(""),
          std::string("[settings]\nvolume=x\nmute=\npriority=1.5\njpgCmp=--3\nparallelJobs=-2\n"),
          std::string("[settings]\nparallelJobs=two\n")}) {
        // The absent case comes first, before anything has written s.ini; each later case
        // overwrites the same file.
        IniFile ini(folder.File("s.ini"));
        if (content != "<absent>")
            WriteTextFile(ini.Path(), content);
        ProgramSettings values = ReadProgramSettings(ini);
        EXPECT_EQ(values.OutPutDir, folder.File("home/videoconverter"));
        EXPECT_EQ(values.OutPutFormat, 0);
        EXPECT_EQ(values.FormatCode, "1");
        EXPECT_EQ(values.FormatName, "iPod Video MPEG-4");
        EXPECT_EQ(values.SkinIndex, 0);
        EXPECT_EQ(values.Volume, 0);
        EXPECT_EQ(values.Mute, 0);
        EXPECT_EQ(values.Priority, 1);
        EXPECT_EQ(values.ParallelJobs, 1);
        EXPECT_EQ(values.SnapOutPutDir, folder.File("home/videoconverter"));
        EXPECT_TRUE(values.SnapFullSize && values.SnapSmallSize && values.SnapBmp && values.SnapJpg);
        EXPECT_EQ(values.JpgCmp, 30);
    }
}

// The section and key names differ in case from the stored ones ([SETTINGS], snapoutputdir,
// SNAPBMP), and still every value is read.
TEST(ProgramSettingsTest, StoredValuesAreRead)
{
    TempFolder folder;
    IniFile ini(folder.File("s.ini"));
    WriteTextFile(ini.Path(), "[SETTINGS]\nsnapoutputdir=/snaps\nSNAPBMP=0\nPriority=3\nskinindex=6\n"
                              "FormatCode=2105\nformatname=HD MPEG-4 Video (*.mp4)\nparalleljobs=0\n");
    ProgramSettings values = ReadProgramSettings(ini);
    EXPECT_EQ(values.SnapOutPutDir, "/snaps");
    EXPECT_FALSE(values.SnapBmp);
    EXPECT_EQ(values.Priority, 3);
    // Zero is kept as stored, whereas the negative -2 in the defaults test falls back to 1.
    EXPECT_EQ(values.ParallelJobs, 0) << "one per core, counted when a run starts";
    EXPECT_EQ(values.SkinIndex, 6);
    EXPECT_EQ(values.FormatCode, "2105");
    EXPECT_EQ(values.FormatName, "HD MPEG-4 Video (*.mp4)");
}

TEST(GlobalObjectTest, ZuneConstantsApplyOverTheGeneralOnes)
{
    TempFolder folder;
    // One path ends in a slash and the other does not; both give a single separator before the
    // settings file name.
    ProductInfo zune = ProductInfo::ForEdition(Edition::Zune, folder.Path() + "/");
    EXPECT_EQ(zune.ProductTitle(), "Varno ZUNE Video Converter");
    EXPECT_EQ(zune.VersionText(), " ver 1.60 ");
    EXPECT_EQ(zune.SettingsFile(), folder.Path() + "/varnozunevideoconverter.ini");

    ProductInfo general = ProductInfo::ForEdition(Edition::General, folder.Path());
    EXPECT_EQ(general.ProductTitle(), "Varno Video Converter");
    EXPECT_EQ(general.VersionText(), " ver 1.70 ");
    EXPECT_EQ(general.SettingsFile(), folder.Path() + "/varnovideoconverter.ini");
}

// Without given addresses the build's own are used. Given ones are kept whole, including the empty
// installer entry and the related-program list.
TEST(GlobalObjectTest, WebAddressesAreTheBuildsOrTheGivenOnes)
{
    TempFolder folder;
    EXPECT_EQ(ProductInfo::ForEdition(Edition::Zune, folder.Path()).Addresses().WebSite,
              BuiltWebAddresses().WebSite);
    const WebAddresses given{
        "https://site.invalid/", "https://support.invalid/", "", {{"Other", "https://o.invalid/"}}};
    const WebAddresses kept = ProductInfo::ForEdition(Edition::General, folder.Path(), given).Addresses();
    EXPECT_EQ(kept.WebSite, given.WebSite);
    EXPECT_EQ(kept.Support, given.Support);
    ASSERT_EQ(kept.Related.size(), 1u);
    EXPECT_EQ(kept.Related[0].Address, "https://o.invalid/");
}

// Each is a web page the build names, or none.
TEST(GlobalObjectTest, BuiltAddressesAreWebPagesOrNone)
{
    const WebAddresses built = BuiltWebAddresses();
    std::vector<std::string> addresses{built.WebSite, built.Support, built.Installer};
    // Each of the build's three related programs adds its address. Every address must be empty or
    // judged a web page.
    ASSERT_EQ(built.Related.size(), 3u);
    for (const RelatedProgram& program : built.Related)
        addresses.push_back(program.Address);
    for (const std::string& address : addresses)
        EXPECT_TRUE(address.empty() || JudgeAddress(address).What == DesktopTarget::Kind::WebPage) << address;
}

// A rejected value leaves the earlier one in place: an empty title, a settings path ending in a
// slash, and the bare name "abc" as a format file.
TEST(GlobalObjectTest, SettersIgnoreValuesThatCannotBeRight)
{
    ProductInfo global;
    global.SetProductTitle("Title");
    global.SetProductTitle("");
    global.SetSettingsFile("/home/u/s.ini");
    global.SetSettingsFile("/a/");
    global.SetFormatFile("/f.ini");
    global.SetFormatFile("abc");
    EXPECT_EQ(global.ProductTitle(), "Title");
    EXPECT_EQ(global.SettingsFile(), "/home/u/s.ini");
    EXPECT_EQ(global.FormatFile(), "/f.ini");
}

// The second, third and fourth numbers are written one after another after the dot. So (1, 10, 12,
// 0) gives "1.10120", and the defaults give " 1.600 ".
TEST(GlobalObjectTest, FileVersionText)
{
    EXPECT_EQ(FileVersionText(3, 3, 0, 0), " 3.300 ");
    EXPECT_EQ(FileVersionText(1, 7, 2, 5), " 1.725 ");
    EXPECT_EQ(FileVersionText(1, 10, 12, 0), " 1.10120 ");
    EXPECT_EQ(FileVersionText(), " 1.600 ");
}

TEST(GlobalObjectTest, FilesFollowTheLocationRule)
{
    TempFolder folder;
    const std::string exe = folder.Path() + "/";
    // Beside a writable executable folder; the format file is read beside it only when it is there.
    ProductInfo beside = ProductInfo::ForEdition(Edition::Zune, exe);
    EXPECT_EQ(beside.SettingsFile(), exe + "varnozunevideoconverter.ini");
    // Beside a writable folder the settings file lies there at once, but the format file only once
    // it exists.
    EXPECT_NE(beside.FormatFile(), exe + "varnozuneformat.ini");
    WriteTextFile(exe + "varnozuneformat.ini", "");
    EXPECT_EQ(ProductInfo::ForEdition(Edition::Zune, exe).FormatFile(), exe + "varnozuneformat.ini");

    // An installed copy: settings in the user's configuration folder, data from share/varno.
    std::filesystem::create_directories(folder.File("usr/bin"));
    std::filesystem::create_directories(folder.File("usr/share/varno"));
    WriteTextFile(folder.File("usr/share/varno/varnovideoformat.ini"), "");
    const ScopedHome home(folder.File("home"), folder.File("config"));
    // A folder that is not there is not writable either.
    ProductInfo installed = ProductInfo::ForEdition(Edition::General, folder.File("usr/gone") + "/");
    EXPECT_EQ(installed.SettingsFile(), folder.File("config") + "/varno/varnovideoconverter.ini");
    // From usr/bin, the format file is found in the sibling share/varno folder.
    ProductInfo relative = ProductInfo::ForEdition(Edition::General, folder.File("usr/bin") + "/");
    EXPECT_EQ(relative.FormatFile(), folder.File("usr/share/varno/varnovideoformat.ini"));
    // Its programs' folder is writable here, as for root: the settings still go to the user's folder.
    EXPECT_EQ(relative.SettingsFile(), folder.File("config") + "/varno/varnovideoconverter.ini");
}

// The manual must be an index.html in a "manual" folder. With the folder present but no page, the
// result is empty.
TEST(GlobalObjectTest, TheManualIsFoundBesideTheProgramOrInItsDataFolder)
{
    TempFolder folder;
    const std::string build = folder.File("build/bin") + "/";
    const std::string installed = folder.File("usr/bin") + "/";
    std::filesystem::create_directories(build + "manual");
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(folder.File("usr/share/varno/manual"));
    EXPECT_EQ(ProductInfo::ForEdition(Edition::Zune, build).ManualFile(), "") << "a folder without the page";

    WriteTextFile(build + "manual/index.html", "<html></html>");
    WriteTextFile(folder.File("usr/share/varno/manual/index.html"), "<html></html>");
    // A build folder holding its own manual uses it, while an installed copy takes the one under
    // share/varno.
    EXPECT_EQ(ProductInfo::ForEdition(Edition::Zune, build).ManualFile(), build + "manual/index.html");
    EXPECT_EQ(ProductInfo::ForEdition(Edition::Zune, installed).ManualFile(),
              folder.File("usr/share/varno/manual/index.html"));
}

} // namespace
} // namespace varno
