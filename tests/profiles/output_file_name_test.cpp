/*
 * Tests how an output path is chosen for a source file. The folder is either the stored OutPutDir
 * or one given for a single run, and it is created when needed. The name is the source's stem with
 * an _(new) suffix, counting up past existing files and past names already handed out. When the
 * folder cannot be made, a warning goes through the prompter and the videoconverter folder under
 * $HOME is used instead. That fallback is stored only when the folder came from the settings.
 */
#include "devices/recording_prompter.h"
#include "profiles/output_file_name.h"
#include "profiles/settings_keys.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno {
namespace {

using test::ScopedHome;
using test::TempFolder;
using test::WriteTextFile;

// Points $HOME at a temporary folder, so the default output folder lands there.
class OutputFileNameTest : public ::testing::Test
{
protected:
    TempFolder home;
    // Declared after home so the folder exists before $HOME points at it.
    const ScopedHome scopedHome{home.Path()};
    TempFolder work;
    IniFile settings{work.File("varnozunevideoconverter.ini")};
    RecordingPrompter prompter;
};

TEST_F(OutputFileNameTest, NamesCountUpPastExistingFiles)
{
    std::string out = work.File("out");
    settings.WriteString("settings", "OutPutDir", out);

    // The source's folder and extension are dropped, and only the stem is kept.
    EXPECT_EQ(OutputFileName(settings, prompter, "/media/v/clip.avi", ".mp4"), out + "/clip_(new).mp4");
    EXPECT_TRUE(std::filesystem::is_directory(out)) << "the folder is created when needed";
    WriteTextFile(out + "/clip_(new).mp4", "x");
    // With the plain name taken, the counter starts at 1 inside the parentheses.
    EXPECT_EQ(OutputFileName(settings, prompter, "/media/v/clip.avi", ".mp4"), out + "/clip_(new_1).mp4");
    WriteTextFile(out + "/clip_(new_1).mp4", "x");
    EXPECT_EQ(OutputFileName(settings, prompter, "/media/v/clip.avi", ".mp4"), out + "/clip_(new_2).mp4");
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(OutputFileNameTest, FolderAndSourceNameForms)
{
    std::string out = work.File("out");
    struct Case
    {
        std::string storedFolder;
        std::string source;
        std::string expected;
    } cases[] = {
        {out + "/", "/v/clip.avi", out + "/clip_(new).mp4"},                 // no second separator
        {out, "/v/clip", out + "/clip_(new).mp4"},                           // no extension
        {out, "/v/my.holiday.clip.mkv", out + "/my.holiday.clip_(new).mp4"}, // only the last extension goes
        {out, "/v/.hidden", out + "/.hidden_(new).mp4"}, // a leading dot is part of the name
        {out + "/deeper/still", "clip.avi", out + "/deeper/still/clip_(new).mp4"},
        {out, "/v/ünïcode clip.avi", out + "/ünïcode clip_(new).mp4"},
    };
    // Each case overwrites the stored folder, and no file is created, so every case gets the
    // uncounted name.
    for (const Case& c : cases) {
        settings.WriteString("settings", "OutPutDir", c.storedFolder);
        EXPECT_EQ(OutputFileName(settings, prompter, c.source, ".mp4"), c.expected) << c.source;
    }
}

TEST_F(OutputFileNameTest, NamesGivenToEarlierJobsOfTheRunCountAsTaken)
{
    std::string out = work.File("out");
    settings.WriteString("settings", "OutPutDir", out);
    std::set<std::string> taken;
    for (const char* source : {"/a/clip.avi", "/b/clip.mov", "/c/clip.mp4"})
        taken.insert(OutputFileName(settings, prompter, source, ".wmv", taken));
    EXPECT_EQ(taken, (std::set<std::string>{out + "/clip_(new).wmv", out + "/clip_(new_1).wmv",
                                            out + "/clip_(new_2).wmv"}));
}

TEST_F(OutputFileNameTest, OverlongSourceNamesAreShortenedToAValidFileName)
{
    std::string out = work.File("out");
    settings.WriteString("settings", "OutPutDir", out);
    // 2-byte characters, so a cut could land inside one.
    std::string longName = "a";
    for (int i = 0; i < 150; ++i)
        longName += "\xc3\xa9";
    std::string first = OutputFileName(settings, prompter, "/v/" + longName + ".avi", ".mp4");
    std::string name = std::filesystem::path(first).filename().string();
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 10), "_(new).mp4");
    // A whole two-byte character must end right where the suffix starts. For example, a 245-byte
    // stem would hold the a and 122 such characters.
    EXPECT_EQ(name.rfind("\xc3\xa9\x5f", std::string::npos), name.size() - 12)
        << "no character is cut in half";
    WriteTextFile(first, "x");
    std::string second = OutputFileName(settings, prompter, "/v/" + longName + ".avi", ".mp4");
    // The second name keeps the first one's shortened stem, and only the counter in the suffix
    // differs.
    EXPECT_EQ(std::filesystem::path(second).filename().string().substr(name.size() - 10), "_(new_1).mp4");
}

TEST_F(OutputFileNameTest, UncreatableFolderFallsBackToTheDefaultFolder)
{
    WriteTextFile(work.File("afile"), "x");
    std::string bad = work.File("afile/sub");
    settings.WriteString("settings", "OutPutDir", bad);
    // The fallback has no trailing separator, matching what is stored afterwards.
    const std::string fallback = home.Path() + "/videoconverter";

    EXPECT_EQ(OutputFileName(settings, prompter, "/v/clip.avi", ".mp4"), fallback + "/clip_(new).mp4");
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].Text, "Cannot create output directory:" + bad +
                                            ".It will create default directory " + fallback + "!");
    EXPECT_EQ(prompter.prompts[0].Title, "Warning");
    EXPECT_TRUE(std::filesystem::is_directory(fallback));
    // The stored folder is replaced, so later calls read the fallback.
    EXPECT_EQ(settings.ReadString("settings", "OutPutDir", ""), fallback);
}

// A folder chosen for one run (the command line's) falls back the same way but is never stored.
TEST_F(OutputFileNameTest, GivenFolderFallsBackWithoutStoringAnything)
{
    const std::string given = work.File("given");
    // A given folder comes back with a trailing separator, the form then passed to
    // OutputFileNameIn.
    EXPECT_EQ(PrepareGivenOutputFolder(given, prompter), given + "/");
    EXPECT_TRUE(std::filesystem::is_directory(given));
    EXPECT_EQ(OutputFileNameIn(given + "/", "/v/clip.avi", ".mp4"), given + "/clip_(new).mp4");

    WriteTextFile(work.File("afile"), "x");
    const std::string bad = work.File("afile/sub");
    const std::string fallback = home.Path() + "/videoconverter";
    // The warning matches the stored-folder case word for word.
    EXPECT_EQ(PrepareGivenOutputFolder(bad, prompter), fallback + "/");
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Cannot create output directory:" + bad +
                                       ".It will create default directory " + fallback + "!"});
    EXPECT_TRUE(std::filesystem::is_directory(fallback));
    EXPECT_FALSE(std::filesystem::exists(settings.Path())) << "nothing stored";
}

TEST_F(OutputFileNameTest, NoStoredFolderUsesTheDefaultFolder)
{
    EXPECT_EQ(settings::DefaultOutputFolder(), home.Path() + "/videoconverter");
    // With no OutPutDir key, the default folder is used without a warning.
    EXPECT_EQ(OutputFileName(settings, prompter, "/v/a.avi", ".mp3"),
              home.Path() + "/videoconverter/a_(new).mp3");
    EXPECT_TRUE(prompter.prompts.empty());
}

} // namespace
} // namespace varno
