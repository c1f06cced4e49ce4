#include "app/convert_cli.h"
#include "fixtures/media_fixtures.h"
#include "profiles/edition.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace varno {
namespace {

using test::TempFolder;
using test::WriteTextFile;

struct CommandRun
{
    int status;
    std::string out;
    std::string err;
};

CommandRun Convert(const std::vector<std::string>& args, const std::string& folder)
{
    std::ostringstream out, err;
    int status = RunConvertCommand(args, folder, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(ConvertCommand, ListsTheProfilesOfEitherEdition)
{
    TempFolder folder;
    CommandRun builtIn = Convert({"--list-profiles"}, folder.Path());
    EXPECT_EQ(Lines(builtIn.out).size(), BuiltEdition() == Edition::Zune ? 20u : 121u);

    CommandRun zune = Convert({"--list-profiles", "--edition", "zune"}, folder.Path());
    ASSERT_EQ(zune.status, 0);
    std::vector<std::string> lines = Lines(zune.out);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[2], "2\tZune Video\tZUNE - Windows Media Video (*.wmv)");

    CommandRun general = Convert({"--edition", "general", "--list-profiles"}, folder.Path());
    ASSERT_EQ(general.status, 0);
    lines = Lines(general.out);
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_EQ(lines.back(), "2706\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)");
    EXPECT_EQ(Convert({"--list-profiles", "--edition=GENERAL"}, folder.Path()).out, general.out);
}

TEST(ConvertCommand, ShowsFormatParametersAndStoredChoices)
{
    TempFolder folder;
    WriteTextFile(folder.File("varnovideoformat.ini"), "[formatInfo2105]\nFormat=mp4\nFileExt=mp4\n");
    WriteTextFile(folder.File("varnovideoconverter.ini"), "[formatInfo2105]\nparaZoom=lbox\n");
    CommandRun run = Convert({"--edition", "general", "--show-profile", "2105"}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Profile 2105: HD MPEG-4 Video (*.mp4) (HD Video)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Format=mp4\n  FileExt=mp4\n"), std::string::npos);
    EXPECT_NE(run.out.find("  paraZoom=lbox\n"), std::string::npos);

    // A profile with no stored choices.
    TempFolder empty;
    WriteTextFile(empty.File("varnovideoformat.ini"), "");
    CommandRun none = Convert({"--show-profile=2105", "--edition=general"}, empty.Path());
    ASSERT_EQ(none.status, 0);
    EXPECT_NE(none.out.find(":\n  (none)\nStored choices"), std::string::npos) << none.out;
    EXPECT_TRUE(none.out.ends_with(":\n  (none)\n")) << none.out;
}

TEST(ConvertCommand, UnknownInputGivesOneLineAndStatusTwo)
{
    TempFolder folder;
    const std::vector<std::vector<std::string>> bad = {
        {"--frobnicate"},
        {"--edition", "zune", "--show-profile", "2105"}, // not a Zune code
        {"--show-profile", "abc"},
        {"--show-profile"},
        {"--edition", "deluxe", "--list-profiles"},
        {"--list-profiles", "--show-profile", "1"},
        {"--probe"},
        {"--list-profiles", "--probe", "clip.avi"},
    };
    for (const auto& args : bad) {
        CommandRun run = Convert(args, folder.Path());
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(Convert({}, folder.Path()).status, 2);
    EXPECT_EQ(Convert({"--help"}, folder.Path()).status, 0);
}

TEST(ConvertCommand, ProbePrintsTheReportOfEachFile)
{
    TempFolder folder;
    test::MediaFixtures fixtures(folder);
    const std::string clip = fixtures.VideoWithAudio();
    const std::string tone = fixtures.AudioOnly();
    CommandRun run = Convert({"--probe", clip, tone}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty());
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "plain line ends on the terminal";
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "File Name: " + clip);
    EXPECT_EQ(lines[1], "Format Name: avi");
    EXPECT_NE(run.out.find("\n\nFile Name: " + tone + "\nFormat Name: wav\n"), std::string::npos) << run.out;
}

TEST(ConvertCommand, ProbeReportsFilesItCannotOpenAndGoesOn)
{
    TempFolder folder;
    test::MediaFixtures fixtures(folder);
    const std::string missing = folder.File("missing.avi");
    CommandRun run = Convert({"--probe", missing, fixtures.TextAsAvi(), fixtures.AudioOnly()}, folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err),
              (std::vector<std::string>{
                  "varno-convert: " + missing + ": No such file or directory",
                  "varno-convert: " + fixtures.TextAsAvi() + ": Invalid data found when processing input",
              }));
    EXPECT_TRUE(run.out.starts_with("File Name: " + fixtures.AudioOnly() + "\n")) << run.out;
}

} // namespace
} // namespace varno
