// The command-line converter's conversion verb: real files converted with the stored profile, one run's own
// choices, failures with the engine's reasons, and Ctrl-C.
#include "app/convert_cli.h"
#include "fixtures/media_info.h"
#include "fixtures/media_writer.h"
#include "support/scoped_current_folder.h"
#include "support/temp_folder.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Outcome of one converter run as the tests read it: the exit status and whatever the command
// wrote to its two streams.
struct CommandRun
{
    // The tests expect 0 when every file converted, 1 when some file failed, 2 when the options
    // were refused before converting, and 130 after Ctrl-C.
    int status;
    // Left empty when Run is given its own stream; the text is then read from that stream instead.
    std::string out;
    std::string err;
};

// A folder that stands for the executable's: the Zune edition's shipped format-parameter file and a
// settings file whose output folder and profile the test chooses.
class ConvertFilesTest : public ::testing::Test
{
protected:
    // Profile 0 is stored with no [formatInfo0] section, so a plain run converts with that
    // profile's defaults; tests that need other settings overwrite settingsFile before calling
    // Run.
    ConvertFilesTest()
    {
        // The format-parameter file must sit beside the settings, since the command is pointed at
        // this folder as the executable's.
        fs::copy_file(DataFile("varnozuneformat.ini"), folder.File("varnozuneformat.ini"));
        WriteTextFile(settingsFile, "[settings]\nOutPutDir=" + outputFolder + "\nFormatCode=0\n");
    }

    // A clip of `seconds` with 176 x 144 MPEG-4 pictures at 25 fps and a stereo MP2 tone.
    std::string Clip(const std::string& name, double seconds = 1.0)
    {
        // Only the lengths are set here; the picture size, rate and codecs are the recipe's own
        // defaults.
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Seconds = seconds;
        AudioTrack audio;
        audio.Seconds = seconds;
        recipe.Audio = {audio};
        const std::string path = folder.File(name);
        WriteMediaFile(path, recipe);
        return path;
    }

    // Runs the converter in-process with the test folder standing for the executable's folder;
    // pass `out` to watch the output as it is written, as the Ctrl-C tests do.
    CommandRun Run(std::vector<std::string> args, std::ostream* out = nullptr, ConsoleOptions console = {})
    {
        // Put first so that every run, including those with `--` or bad options, reads the Zune
        // edition's files in the folder.
        args.insert(args.begin(), {"--edition", "zune"});
        std::ostringstream text, err;
        int status = RunConvertCommand(args, folder.Path(), out ? *out : text, err, console);
        return {status, text.str(), err.str()};
    }

    // Declared before the two paths below because members initialise in declaration order and both
    // call folder.File.
    TempFolder folder;
    std::string settingsFile = folder.File("varnozunevideoconverter.ini");
    // Not created by the fixture, so tests can check that a refused or redirected run never made
    // it.
    std::string outputFolder = folder.File("out");
};

TEST_F(ConvertFilesTest, ConvertsEachFileWithTheStoredProfile)
{
    const std::string clip = Clip("clip.avi");
    CommandRun run = Run({clip});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string output = outputFolder + "/clip_(new).mp4";
    // The trailing "0:00:0" matches any time under ten seconds.
    EXPECT_NE(run.out.find("[1/1] clip.avi  100%  done in 0:00:0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  -> " + output + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("1 of 1 file converted.\n")) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
    // Profile 0 with nothing stored for it: its default choices, MPEG-4 pictures at 320 x 240 and AAC.
    EXPECT_EQ(Track(output, "General")["Format"], "MPEG-4");
    TrackInfo video = Track(output, "Video");
    EXPECT_EQ(video["Format"], "MPEG-4 Visual");
    EXPECT_EQ(video["Width"] + "x" + video["Height"], "320x240");
    EXPECT_EQ(Track(output, "Audio")["Format"], "AAC");
}

TEST_F(ConvertFilesTest, OneRunsOwnChoicesAreUsedAndNotStored)
{
    // FormatCode=2 is stored, but the run asks for --profile 0, so the output shows the run's
    // choice; the bit rates and size on the command line override the stored section too.
    WriteTextFile(settingsFile,
                  "[settings]\nOutPutDir=" + outputFolder +
                      "\nFormatCode=2\n[formatInfo0]\nparaVideoEncoder=mpeg4\nparaVideoSize=320x240\n"
                      "paraAudioEncoder=libfaac\nparaZoom=full\n");
    const std::string settingsBefore = ReadTextFile(settingsFile);
    const std::string clip = Clip("clip.avi");
    const std::string chosen = folder.File("chosen/deeper");
    // `--size=640x360` checks the joined form of an option alongside the separated ones.
    CommandRun run = Run({"--profile", "0", "--output-dir", chosen, "--size=640x360", "--zoom", "lbox",
                          "--video-bitrate", "300", "--audio-bitrate", "64", clip});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string output = chosen + "/clip_(new).mp4";
    TrackInfo video = Track(output, "Video");
    EXPECT_EQ(video["Width"] + "x" + video["Height"], "640x360") << "letterboxed to the size asked for";
    EXPECT_EQ(ReadTextFile(settingsFile), settingsBefore) << "nothing is stored";
    // The stored output folder stays absent because --output-dir replaced it for this run only.
    EXPECT_FALSE(fs::exists(outputFolder));
}

TEST_F(ConvertFilesTest, FilesThatFailAreReportedAndTheOthersConvert)
{
    const std::string missing = folder.File("missing.avi");
    const std::string text = folder.File("notes.avi");
    WriteTextFile(text, "not a video at all, just a few words in a file with a video name\n");
    const std::string clip = Clip("clip.avi");
    // The failing files come first, so the counter still reaches [3/3] for the clip: numbering
    // counts every file given, not only those that opened.
    CommandRun run = Run({missing, text, clip});
    EXPECT_EQ(run.status, 1);
    // Each failure is one line that joins the path to the media library's reason.
    EXPECT_EQ(run.err, "varno-convert: " + missing + ": No such file or directory\n" +
                           "varno-convert: " + text + ": Invalid data found when processing input\n");
    EXPECT_NE(run.out.find("[3/3] clip.avi  100%"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("1 of 3 files converted.\n")) << run.out;
    EXPECT_TRUE(fs::exists(outputFolder + "/clip_(new).mp4"));
}

// Each file converts in a worker process of its own: one that crashes fails its file, and the run goes on.
TEST_F(ConvertFilesTest, AFileWhoseConversionCrashesFailsAndTheOthersConvert)
{
    const std::string doomed = Clip("doomed.avi");
    const std::string clip = Clip("clip.avi");
    // With this variable set the run is expected to report doomed.avi as ended by SIGABRT; it is
    // unset straight after so no later test inherits it.
    setenv("VARNO_WORKER_FAULT", "abort@5:doomed", 1);
    // Two jobs, so the crash happens while the other file may be converting beside it.
    CommandRun run = Run({"--jobs", "2", doomed, clip});
    unsetenv("VARNO_WORKER_FAULT");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind("varno-convert: " + doomed + ": The conversion stopped unexpectedly (SIGABRT)", 0), 0u)
        << run.err;
    EXPECT_NE(run.out.find("[1/2] doomed.avi  failed after"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[2/2] clip.avi  100%"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("1 of 2 files converted.\n")) << run.out;
    EXPECT_FALSE(fs::exists(outputFolder + "/doomed_(new).mp4"));
    EXPECT_TRUE(fs::exists(outputFolder + "/clip_(new).mp4"));
}

// --verbose shows the engine's and the libraries' messages and --log writes them: each job's start and end,
// and the libraries' own word on why a file failed, which the failure's reason alone does not give.
// Without either, nothing more than the reasons is printed.
TEST_F(ConvertFilesTest, VerboseAndLogCarryTheLibrariesDetailOfAFailure)
{
    const std::string clip = Clip("clip.avi");
    // The first half of a complete MP4 gives a file that starts correctly but lacks its index, so
    // opening it fails with the library's detail.
    const std::string whole = ReadTextFile(Clip("whole.mp4"));
    const std::string cut = folder.File("cut.mp4");
    WriteTextFile(cut, whole.substr(0, whole.size() / 2));
    const std::string reason = cut + ": Invalid data found when processing input";
    const std::string log = folder.File("run.log");
    // The library's prefix is split around the " @ " part because that holds a context address
    // that changes from run to run.
    const std::vector<std::string> detail = {
        "[job 1] Converting " + clip + " to " + outputFolder + "/clip_(new).mp4\n",
        "[job 1] Converted\n",
        "[job 2] error: [mov,mp4,m4a,3gp,3g2,mj2 @ ",
        "]moov atom not found\n",
        "[job 2] Failed: " + reason + "\n",
    };
    struct Case
    {
        std::vector<std::string> flags;
        bool shown;
        bool written;
    };
    // All four combinations of --verbose and --log, so that each one's effect is seen on its own
    // and together.
    const Case cases[] = {
        {{}, false, false},
        {{"--verbose"}, true, false},
        {{"--log", log}, false, true},
        {{"--log=" + log, "--verbose"}, true, true},
    };
    for (const Case& c : cases) {
        const std::string flags = c.flags.empty() ? "none" : c.flags[0];
        // Cleared each round: left-over outputs would make the clip's output take a numbered name
        // and change the detail lines, and a left-over log would pass the existence check.
        fs::remove_all(outputFolder);
        fs::remove(log);
        std::vector<std::string> args = c.flags;
        args.insert(args.end(), {clip, cut});
        const CommandRun run = Run(args);
        EXPECT_EQ(run.status, 1) << flags;
        EXPECT_TRUE(run.out.ends_with("1 of 2 files converted.\n")) << flags << run.out;
        EXPECT_NE(run.err.find("varno-convert: " + reason + "\n"), std::string::npos) << flags << run.err;
        if (!c.shown) {
            // Without --verbose the error stream holds nothing but the reason line.
            EXPECT_EQ(run.err, "varno-convert: " + reason + "\n") << flags;
        }
        ASSERT_EQ(fs::exists(log), c.written) << flags;
        const std::string written = c.written ? ReadTextFile(log) : std::string();
        for (const std::string& piece : detail) {
            EXPECT_EQ(run.err.find(piece) != std::string::npos, c.shown) << flags << piece << run.err;
            EXPECT_EQ(written.find(piece) != std::string::npos, c.written) << flags << piece << written;
        }
        if (c.shown && c.written) {
            std::string shownLines = run.err;
            // Removing the one reason line from the shown text should leave exactly the log's
            // lines, in the same order.
            shownLines.erase(shownLines.find("varno-convert: "), ("varno-convert: " + reason + "\n").size());
            EXPECT_EQ(written, shownLines) << "the same lines";
        }
    }
    const std::string help = Run({"--help"}).out;
    EXPECT_NE(help.find("\n  --verbose "), std::string::npos) << help;
    EXPECT_NE(help.find("\n  --log FILE "), std::string::npos) << help;
    // A log file that cannot be created counts as a refused option, status 2.
    EXPECT_EQ(Run({"--log", folder.File("no/such/folder/run.log"), clip}).status, 2);
}

TEST_F(ConvertFilesTest, AStoredProfileWithoutASectionConvertsWithTheDefaults)
{
    // 9999 names no section in the format file; the run warns once, converts with the defaults and
    // still leaves the settings file as it was.
    WriteTextFile(settingsFile, "[settings]\nOutPutDir=" + outputFolder + "\nFormatCode=9999\n");
    const std::string settingsBefore = ReadTextFile(settingsFile);
    CommandRun run = Run({Clip("clip.avi")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "varno-convert: profile 9999 is not described in " +
                           folder.File("varnozuneformat.ini") + "; converting with the defaults\n");
    // Without a video encoder the job is an audio job: AAC in an MPEG-4 file.
    const std::string output = outputFolder + "/clip_(new).mp4";
    EXPECT_TRUE(Track(output, "Video").empty());
    EXPECT_EQ(Track(output, "Audio")["Format"], "AAC");
    EXPECT_EQ(ReadTextFile(settingsFile), settingsBefore);
}

TEST_F(ConvertFilesTest, ConversionOptionsThatCannotBeUsedAreRefused)
{
    // Each case must be refused with status 2 and a single-line message; clip.avi never exists
    // here, so a case that reached conversion would fail with status 1 instead.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "321x240", "clip.avi"},
        {"--size", "640", "clip.avi"},
        {"--zoom", "center", "clip.avi"},
        {"--video-bitrate", "1.5", "clip.avi"},
        {"--audio-bitrate", "0", "clip.avi"},
        {"--profile", "9999", "clip.avi"},
        {"--profile", "abc", "clip.avi"},
        {"--size", "320x240"},
        {"--output-dir"},
        {"clip.avi", "--list-profiles"},
        {"--"},
        {"--jobs", "-1", "clip.avi"},
        {"--jobs", "two", "clip.avi"},
        {"--jobs", "1.5", "clip.avi"},
        {"--jobs=", "clip.avi"},
        {"--jobs", "2"},
    };
    for (const auto& args : bad) {
        CommandRun run = Run(args);
        // Some cases have only one argument, so args[1] is read only when it exists.
        EXPECT_EQ(run.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(Run({"--jobs", "-2", "clip.avi"}).err,
              "varno-convert: --jobs needs a whole number of files at once, 0 for one per processor core "
              "(see varno-convert --help)\n");
    // The help must list --jobs with its argument.
    EXPECT_NE(Run({"--help"}).out.find("\n  --jobs N "), std::string::npos);
    EXPECT_FALSE(fs::exists(outputFolder)) << "nothing was converted";
}

// Several files converting at once end as they would one after another: the same names for the same
// sources, also for two sources of one name, and every output whole.
TEST_F(ConvertFilesTest, FilesConvertedAtOnceGiveTheOutputsOfOneAtATime)
{
    // Two sources both named clip.avi are converted into one folder, so the second must take a
    // numbered name.
    fs::create_directories(folder.File("a"));
    fs::create_directories(folder.File("b"));
    // Different lengths tell the outputs apart: each name's duration shows which source it came
    // from.
    const std::vector<std::string> clips = {Clip("a/clip.avi", 1.2), Clip("b/clip.avi", 0.6),
                                            Clip("short.avi", 0.4), Clip("long.avi", 1.6)};
    auto durations = [&](const std::string& jobs) {
        // Each run writes to its own folder, so the one-at-a-time and two-at-once results can be
        // compared.
        std::vector<std::string> args = {"--jobs", jobs, "--output-dir", folder.File("out-" + jobs)};
        args.insert(args.end(), clips.begin(), clips.end());
        CommandRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.ends_with("4 of 4 files converted.\n")) << run.out;
        std::map<std::string, double> seconds;
        for (const auto& entry : fs::directory_iterator(folder.File("out-" + jobs))) {
            const std::string duration = Track(entry.path().string(), "Video")["Duration"];
            // A missing duration becomes -1 so that it fails the comparison below instead of
            // making stod throw.
            seconds[entry.path().filename().string()] = duration.empty() ? -1.0 : std::stod(duration);
        }
        return seconds;
    };
    const std::map<std::string, double> oneAtATime = durations("1");
    const std::map<std::string, double> twoAtOnce = durations("2");
    // Names follow the order of the command line even when two files convert at once: a/clip gets
    // the plain name, b/clip the numbered one.
    const std::map<std::string, double> expected = {{"clip_(new).mp4", 1.2},
                                                    {"clip_(new_1).mp4", 0.6},
                                                    {"short_(new).mp4", 0.4},
                                                    {"long_(new).mp4", 1.6}};
    for (const auto* outputs : {&oneAtATime, &twoAtOnce}) {
        ASSERT_EQ(outputs->size(), expected.size());
        for (const auto& [name, seconds] : expected) {
            ASSERT_TRUE(outputs->contains(name)) << name;
            EXPECT_NEAR(outputs->at(name), seconds, 0.1) << name;
        }
    }
}

TEST_F(ConvertFilesTest, AStoredOddFrameSizeIsMadeEvenAsTheWindowDoes)
{
    // An odd stored size is expected to be rounded down to 320x240, with the same message that the
    // window gives.
    WriteTextFile(settingsFile, "[settings]\nOutPutDir=" + outputFolder +
                                    "\nFormatCode=0\n[formatInfo0]\nparaVideoSize=321x241\n");
    CommandRun run = Run({Clip("clip.avi")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "varno-convert: Frame Size must be a multiple of 2.\nThe correct value:320x240\n");
    TrackInfo video = Track(outputFolder + "/clip_(new).mp4", "Video");
    EXPECT_EQ(video["Width"] + "x" + video["Height"], "320x240");
}

// Local names whose beginning the media libraries would read as a protocol or an address.
TEST_F(ConvertFilesTest, LocalFilesNamedLikeAddressesAreOpenedAsThoseFiles)
{
    Clip("http:x.avi");
    Clip("concat:x.avi");
    // Relative names are resolved in the test folder, so the colon names reach the converter as
    // they are written.
    ScopedCurrentFolder here(folder.Path());
    CommandRun run = Run({"--output-dir", "http:out", "http:x.avi", "concat:x.avi"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("2 of 2 files converted.\n")) << run.out;
    // 320 is the default profile's width, which shows that each local file was opened and
    // converted.
    for (const char* output : {"http:out/http:x_(new).mp4", "http:out/concat:x_(new).mp4"})
        EXPECT_EQ(Track(folder.File(output), "Video")["Width"], "320") << output;
}

// As on a terminal: the progress redrawn in place.
ConsoleOptions LiveProgress()
{
    // Only LiveProgress is changed from the defaults.
    ConsoleOptions console;
    console.LiveProgress = true;
    return console;
}

// Raises SIGINT the first time a progress line with a percentage is written, as Ctrl-C would mid-run.
class InterruptOnProgress : public std::stringbuf
{
protected:
    // Every write to the stream passes through here; a '%' in the chunk marks the first progress
    // line that has a percentage.
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (!raised_ && std::memchr(text, '%', static_cast<std::size_t>(count)) != nullptr) {
            raised_ = true;
            // The signal is raised before that chunk is stored, so the line that triggered it is
            // still written afterwards.
            std::raise(SIGINT);
        }
        return std::stringbuf::xsputn(text, count);
    }

private:
    // Makes sure the signal is raised once only, however many progress lines follow.
    bool raised_ = false;
};

TEST_F(ConvertFilesTest, CtrlCStopsTheRunAndLeavesAPlayableFile)
{
    // Thirty seconds under profile 1 keeps the first file converting when the signal arrives, and
    // the second file should never start.
    const std::string clip = Clip("long.avi", 30.0);
    const std::string second = Clip("second.avi");
    InterruptOnProgress progress;
    std::ostream out(&progress);
    // Profile 1 encodes H.264, slowly enough to be caught in the middle.
    CommandRun run = Run({"--profile", "1", clip, second}, &out, LiveProgress());
    const std::string shown = progress.str();
    // 130 is the status expected after a run stopped by Ctrl-C.
    EXPECT_EQ(run.status, 130) << shown << run.err;
    // A carriage return before '[' shows that the progress line was redrawn in place.
    EXPECT_NE(shown.find("\r["), std::string::npos) << shown;
    EXPECT_NE(shown.find(" %  "), std::string::npos) << shown;
    EXPECT_NE(shown.find("  1/2 long.avi"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[1/2] long.avi  stopped"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[2/2] second.avi  stopped"), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with("Stopped: 0 of 2 files converted.\n")) << shown;
    EXPECT_NE(run.err.find("varno-convert: stopping"), std::string::npos) << run.err;

    const std::string output = outputFolder + "/long_(new).mp4";
    TrackInfo video = Track(output, "Video");
    EXPECT_EQ(video["Format"], "AVC") << "the stopped file is complete enough to read";
    // An unreadable duration counts as 0, so the check below fails instead of stod throwing.
    const double seconds = video["Duration"].empty() ? 0 : std::stod(video["Duration"]);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 30.0);
    // Stopping cancels the files still waiting: the second one is reported as stopped and leaves
    // no output.
    EXPECT_FALSE(fs::exists(outputFolder + "/second_(new).mp4")) << "the next file is not started";
}

TEST_F(ConvertFilesTest, CtrlCStopsEveryFileConvertingAtOnce)
{
    // Both long files convert together under --jobs 2; the short third file waits for a free job,
    // so the stop must cancel it before it begins.
    const std::string first = Clip("first.avi", 30.0);
    const std::string second = Clip("second.avi", 30.0);
    const std::string third = Clip("third.avi");
    InterruptOnProgress progress;
    std::ostream out(&progress);
    CommandRun run = Run({"--jobs", "2", "--profile", "1", first, second, third}, &out, LiveProgress());
    const std::string shown = progress.str();
    EXPECT_EQ(run.status, 130) << shown << run.err;
    for (const char* line :
         {"[1/3] first.avi  stopped", "[2/3] second.avi  stopped", "[3/3] third.avi  stopped"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    EXPECT_TRUE(shown.ends_with("Stopped: 0 of 3 files converted.\n")) << shown;
    // Only the first output is measured: it was converting when the stop came and must still be
    // readable, with a length between zero and the full thirty seconds.
    const std::string duration = Track(outputFolder + "/first_(new).mp4", "Video")["Duration"];
    const double seconds = duration.empty() ? 0 : std::stod(duration);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LT(seconds, 30.0);
    EXPECT_FALSE(fs::exists(outputFolder + "/third_(new).mp4")) << "no file starts after the stop";
}

} // namespace
} // namespace varno::test
