/*
 * Tests the command-line converter by calling RunConvertCommand with its output and error streams
 * captured as strings. The tests cover listing and showing profiles for either edition, the modern
 * and user profile files, the choice of quality, refused input, and probing media files. Each test
 * uses its own temporary folder as the program folder, and the ini files written there supply
 * formats and stored choices. The tests expect status 0 for success, 2 for refused input and 1
 * when probing a file fails.
 */
#include "app/convert_cli.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_info.h"
#include "profiles/edition.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace varno {
namespace {

using test::TempFolder;
using test::WriteTextFile;

// Holds the exit status and everything one call wrote to each stream.
struct CommandRun
{
    int status;
    std::string out;
    std::string err;
};

CommandRun Convert(const std::vector<std::string>& args, const std::string& folder)
{
    std::ostringstream out, err;
    // The streams are captured so the tests can compare exact text.
    int status = RunConvertCommand(args, folder, out, err);
    return {status, out.str(), err.str()};
}

// std::getline drops each '\n', and a final newline adds no empty entry. A '\r' would stay at the
// end of a line, which the probe test checks for separately.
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
    // Without --edition, the listing follows the built edition: 20 lines for Zune, 121 otherwise.
    EXPECT_EQ(Lines(builtIn.out).size(), BuiltEdition() == Edition::Zune ? 20u : 121u);

    CommandRun zune = Convert({"--list-profiles", "--edition", "zune"}, folder.Path());
    ASSERT_EQ(zune.status, 0);
    std::vector<std::string> lines = Lines(zune.out);
    ASSERT_EQ(lines.size(), 20u);
    // Each line holds the code, the group and the profile name, separated by tabs. The third line
    // is the profile with code 2.
    EXPECT_EQ(lines[2], "2\tZune Video\tZUNE - Windows Media Video (*.wmv)");

    CommandRun general = Convert({"--edition", "general", "--list-profiles"}, folder.Path());
    ASSERT_EQ(general.status, 0);
    lines = Lines(general.out);
    ASSERT_EQ(lines.size(), 121u);
    EXPECT_EQ(lines.back(), "2706\tGeneral Audio formates\tAC-3 Audio Codec (*.ac3)");
    // The "--edition=GENERAL" form, with "=" and in capitals, must give the same listing as the
    // two-word form.
    EXPECT_EQ(Convert({"--list-profiles", "--edition=GENERAL"}, folder.Path()).out, general.out);
}

TEST(ConvertCommand, ShowsFormatParametersAndStoredChoices)
{
    TempFolder folder;
    // The format file supplies profile 2105's parameters, and the settings file supplies its
    // stored choices; both use the same section name, formatInfo2105.
    WriteTextFile(folder.File("varnovideoformat.ini"), "[formatInfo2105]\nFormat=mp4\nFileExt=mp4\n");
    WriteTextFile(folder.File("varnovideoconverter.ini"), "[formatInfo2105]\nparaZoom=lbox\n");
    CommandRun run = Convert({"--edition", "general", "--show-profile", "2105"}, folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The heading shows the code, the profile name and, in parentheses, its group.
    EXPECT_NE(run.out.find("Profile 2105: HD MPEG-4 Video (*.mp4) (HD Video)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Format=mp4\n  FileExt=mp4\n"), std::string::npos);
    EXPECT_NE(run.out.find("  paraZoom=lbox\n"), std::string::npos);

    // A profile with no stored choices.
    TempFolder empty;
    // With an empty format file, both the parameter list and the stored-choice list print
    // "(none)". The first check finds the empty parameter list followed by the "Stored choices"
    // heading.
    WriteTextFile(empty.File("varnovideoformat.ini"), "");
    CommandRun none = Convert({"--show-profile=2105", "--edition=general"}, empty.Path());
    ASSERT_EQ(none.status, 0);
    EXPECT_NE(none.out.find(":\n  (none)\nStored choices"), std::string::npos) << none.out;
    EXPECT_TRUE(none.out.ends_with(":\n  (none)\n")) << none.out;
}

// A program folder with the Zune edition's files, the modern formats' file beside them and the user's
// profile files beside the settings file: one shared file and one with a fault.
void PrepareModernFolder(const TempFolder& folder)
{
    namespace fs = std::filesystem;
    // Copies the Zune format file and the modern formats file from the test data.
    for (const char* file : {"varnozuneformat.ini", "varnomodernformat.ini"})
        fs::copy_file(test::DataFile(file), folder.File(file));
    fs::create_directories(folder.File("profiles"));
    WriteTextFile(folder.File("profiles/shared.ini"),
                  "[x]\nName=Shared HEVC (*.mp4)\nFileExt=mp4\nVideoEncoder=h265\nAudioEncoder=aac\n");
    // "h256" is an encoder name the program does not know, so the listing must skip this file and
    // say why.
    WriteTextFile(folder.File("profiles/typo.ini"), "[x]\nName=Typo\nFileExt=mp4\nVideoEncoder=h256\n");
}

TEST(ConvertCommand, ListsTheModernFormatsAndTheUsersProfilesAndNamesAFileItSkips)
{
    TempFolder folder;
    PrepareModernFolder(folder);
    CommandRun run = Convert({"--edition", "zune", "--list-profiles"}, folder.Path());
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run.out);
    // 20 Zune profiles, the 10 modern formats (codes 300 to 309) and 1 user profile (code 400).
    // The skipped file adds no line.
    ASSERT_EQ(lines.size(), 20u + 10u + 1u);
    EXPECT_EQ(lines[20], "300\tModern formats\tH.265/HEVC Video (*.mp4)");
    EXPECT_EQ(lines[29], "309\tModern formats\tChange container, no re-encoding: MPEG-TS (*.ts)");
    EXPECT_EQ(lines[30], "400\tUser profiles\tShared HEVC (*.mp4)");
    EXPECT_EQ(run.err,
              "varno-convert: profile file typo.ini skipped: [x] names an unknown VideoEncoder 'h256'\n");
}

TEST(ConvertCommand, QualityPicksTheProfilesOwnEntryOrIsRefused)
{
    TempFolder folder;
    PrepareModernFolder(folder);
    test::MediaFixtures fixtures(folder);
    const std::string clip = fixtures.VideoWithAudio();
    const std::string out = folder.File("out");

    // Profile 300 is the H.265/HEVC format from the listing above.
    CommandRun run =
        Convert({"--edition", "zune", "--profile", "300", "--quality", "high", "--output-dir", out, clip},
                folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string output;
    // The output folder is expected to hold the one converted file, and this takes its path.
    for (const auto& entry : std::filesystem::directory_iterator(out))
        output = entry.path().string();
    const test::TrackInfo video = test::Track(output, "Video");
    EXPECT_EQ(video.at("Format"), "HEVC");
    // For profile 300, "high" must reach the encoder as crf 22.
    EXPECT_NE(video.at("Encoded_Library_Settings").find("crf=22.0"), std::string::npos);

    struct Refused
    {
        std::vector<std::string> Args;
        std::string Error;
    };
    // Each message is matched with find, so the "--quality needs" case checks only the start of
    // its message.
    const Refused refused[] = {
        {{"--profile", "1", "--quality", "low"}, "varno-convert: profile 1 offers no quality 'low'"},
        {{"--profile", "300", "--quality", "best"}, "varno-convert: profile 300 offers no quality 'best'"},
        {{"--profile", "300", "--quality", "64"}, "varno-convert: --quality needs"},
        {{"--profile", "300", "--quality", "high", "--video-bitrate", "900"},
         "varno-convert: give --quality or --video-bitrate, not both"},
    };
    for (const Refused& wrong : refused) {
        std::vector<std::string> args = {"--edition", "zune"};
        args.insert(args.end(), wrong.Args.begin(), wrong.Args.end());
        args.push_back(clip);
        run = Convert(args, folder.Path());
        // The expected message is streamed with the failure so it shows which case went wrong.
        EXPECT_EQ(run.status, 2) << wrong.Error;
        EXPECT_NE(run.err.find(wrong.Error), std::string::npos) << run.err;
    }
}

TEST(ConvertCommand, UnknownInputGivesOneLineAndStatusTwo)
{
    TempFolder folder;
    // Each case must end with status 2, exactly one line on the error stream and nothing on the
    // output stream. The cases include an unknown option, a code outside the chosen edition, a
    // missing or non-numeric code, two actions given at once, and --probe without files.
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
    // No arguments at all is refused, while --help succeeds.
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
    // Reports must use plain "\n" line ends, with no '\r'.
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "plain line ends on the terminal";
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "File Name: " + clip);
    EXPECT_EQ(lines[1], "Format Name: avi");
    // Reports are separated by a blank line, and each one begins with the file name and the format
    // name.
    EXPECT_NE(run.out.find("\n\nFile Name: " + tone + "\nFormat Name: wav\n"), std::string::npos) << run.out;
}

TEST(ConvertCommand, ProbeReportsFilesItCannotOpenAndGoesOn)
{
    TempFolder folder;
    test::MediaFixtures fixtures(folder);
    const std::string missing = folder.File("missing.avi");
    CommandRun run = Convert({"--probe", missing, fixtures.TextAsAvi(), fixtures.AudioOnly()}, folder.Path());
    // Status 1 means some files failed; the remaining files are still probed.
    EXPECT_EQ(run.status, 1);
    // There is one error line for each failing file, in the order the files were given, naming the
    // file and the reason.
    EXPECT_EQ(Lines(run.err),
              (std::vector<std::string>{
                  "varno-convert: " + missing + ": No such file or directory",
                  "varno-convert: " + fixtures.TextAsAvi() + ": Invalid data found when processing input",
              }));
    // Files that fail print nothing on the output stream, so the report of the good file comes
    // first.
    EXPECT_TRUE(run.out.starts_with("File Name: " + fixtures.AudioOnly() + "\n")) << run.out;
}

} // namespace
} // namespace varno
