// The command-line converter aiming at a target file size: outputs of each container land just under the
// size asked for, the statistics of the first pass go with the run, and sizes that cannot be had are
// refused with the reason.
#include "app/convert_cli.h"
#include "fixtures/media_writer.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

constexpr double kMB = 1024.0 * 1024.0;

struct CommandRun
{
    int status;
    std::string out;
    std::string err;
};

// Pictures with camera-like grain, so that an encoder has detail to spend any bit rate on, and a tone.
MediaFileRecipe GrainyClip(double seconds, int grain, AVRational pictureRate)
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Width = 320;
    video.Height = 240;
    video.Seconds = seconds;
    video.BitRate = 6'000'000;
    video.Grain = grain;
    video.FrameRate = pictureRate;
    video.KeyInterval = 50;
    recipe.Video = video;
    AudioTrack audio;
    audio.Seconds = seconds;
    recipe.Audio = {audio};
    return recipe;
}

class TargetSizeTest : public ::testing::Test
{
protected:
    TargetSizeTest()
    {
        fs::copy_file(DataFile("varnovideoformat.ini"), folder.File("varnovideoformat.ini"));
        WriteTextFile(folder.File("varnovideoconverter.ini"), "[settings]\nFormatCode=601\n");
        fs::create_directory(temporaries);
    }

    // The run's temporary files, its workers' too, go to a folder of the test's, where it can see them gone.
    CommandRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--edition", "general", "--output-dir", outputFolder});
        const char* before = std::getenv("TMPDIR");
        const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("TMPDIR", temporaries.c_str(), 1);
        std::ostringstream out, err;
        const int status = RunConvertCommand(args, folder.Path(), out, err);
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        return {status, out.str(), err.str()};
    }

    std::string Clip(const std::string& name, double seconds, int grain = 8, AVRational pictureRate = {25, 1})
    {
        const std::string path = folder.File(name);
        WriteMediaFile(path, GrainyClip(seconds, grain, pictureRate));
        return path;
    }

    // The one file the run wrote.
    std::optional<fs::path> Output() const
    {
        std::optional<fs::path> found;
        if (!fs::exists(outputFolder))
            return found;
        for (const fs::directory_entry& entry : fs::directory_iterator(outputFolder)) {
            if (found)
                return std::nullopt;
            found = entry.path();
        }
        return found;
    }

    // No statistics folder of the passes is left (the libraries may leave folders of their own there).
    bool TemporariesGone() const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(temporaries)) {
            if (entry.path().filename().string().rfind("varno-pass-", 0) == 0)
                return false;
        }
        return true;
    }

    TempFolder folder;
    std::string outputFolder = folder.File("out");
    std::string temporaries = folder.File("tmp");
};

struct SizeCase
{
    const char* Name;
    int Profile;
    double Seconds;
    const char* FrameSize; // the output's; nullptr: the profile's own
    int Grain;             // enough for the encoder to spend the rate on, not more than it can
    const char* Size;
    double Megabytes;
    AVRational SourceRate{25, 1}; // the clip's pictures per second
};

// Every container the catalog writes with an encoder that keeps to a bit rate, and the three sizes. The
// MPEG-2 profiles make HD pictures, which 1 MB in 10 s cannot pay for; they are made smaller.
const SizeCase kSizeCases[] = {
    {"MP4 H.264 1 MB", 601, 10, nullptr, 14, "1M", 1},
    {"MP4 MPEG-4 1 MB", 300, 10, "320x240", 8, "1M", 1},
    {"AVI MPEG-4 1 MB", 803, 10, nullptr, 8, "1M", 1},
    {"MKV H.264 1 MB", 2500, 10, nullptr, 14, "1M", 1},
    {"MPEG-TS MPEG-2 2 MB", 2108, 10, "320x240", 8, "2M", 2},
    {"MPEG-PS MPEG-2 2 MB", 2107, 10, "320x240", 8, "2M", 2},
    {"WMV 1 MB", 602, 10, nullptr, 8, "1M", 1},
    {"FLV 1 MB", 1900, 10, nullptr, 8, "1M", 1},
    {"3GP H.263 1 MB", 1400, 60, nullptr, 8, "1M", 1},
    {"MP4 H.264 5 MB", 601, 30, nullptr, 14, "5", 5},
    {"MP4 H.264 25 MB", 601, 150, nullptr, 14, "25M", 25},
    // A few seconds of pictures repeated to another rate: the first pass misjudges what the repeats cost,
    // and the encoders' own tolerance for straying from the plan is larger than such a file.
    {"MP4 H.264 400 KB, 15 fps to 29.97", 601, 5, nullptr, 2, "400k", 400.0 / 1024, {15, 1}},
    {"AVI MPEG-4 400 KB, 15 fps to 29.97", 803, 5, nullptr, 8, "400k", 400.0 / 1024, {15, 1}},
};

TEST_F(TargetSizeTest, OutputsLandJustUnderTheTargetSize)
{
    for (const SizeCase& size : kSizeCases) {
        SCOPED_TRACE(size.Name);
        fs::remove_all(outputFolder);
        const std::string clip = Clip("clip.mkv", size.Seconds, size.Grain, size.SourceRate);
        std::vector<std::string> args = {"--profile", std::to_string(size.Profile), "--target-size",
                                         size.Size};
        if (size.FrameSize)
            args.insert(args.end(), {"--size", size.FrameSize});
        args.push_back(clip);
        const CommandRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<fs::path> output = Output();
        ASSERT_TRUE(output);
        const double ratio = static_cast<double>(fs::file_size(*output)) / (size.Megabytes * kMB);
        EXPECT_GE(ratio, 0.97);
        EXPECT_LE(ratio, 1.01);
        EXPECT_TRUE(TemporariesGone());
    }
}

struct RefusedCase
{
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    const char* Message;
};

TEST_F(TargetSizeTest, SizesThatCannotBeHadAreRefusedWithTheReason)
{
    const std::string clip = Clip("clip.mkv", 10);
    const RefusedCase cases[] = {
        {"zero", {"--target-size", "0", clip}, kExitUsage, "--target-size needs a size above 0"},
        {"negative", {"--target-size", "-5M", clip}, kExitUsage, "--target-size needs a size above 0"},
        {"not a size", {"--target-size", "abc", clip}, kExitUsage, "--target-size needs a size above 0"},
        {"below the sound alone",
         {"--profile", "601", "--target-size", "100k", clip},
         kExitFailure,
         "The target size of 100 KB cannot be reached: the sound alone takes"},
        {"an encoder without rate control",
         {"--profile", "2608", "--target-size", "5M", clip},
         kExitFailure,
         "cannot be aimed at with the video encoder dvvideo"},
        {"Xvid",
         {"--profile", "902", "--target-size", "5M", clip},
         kExitFailure,
         "cannot be aimed at with the video encoder libxvid"},
        // The first pass finds the grain too costly for the rate: the encoder would refuse the second.
        {"below what the encoder can keep to",
         {"--profile", "803", "--target-size", "300k", clip},
         kExitFailure,
         "kbit/s is too low for this video: the encoder mpeg4 needs at least "},
    };
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.Name);
        const CommandRun run = Run(refused.Args);
        EXPECT_EQ(run.status, refused.Status);
        EXPECT_NE(run.err.find(refused.Message), std::string::npos) << run.err;
        EXPECT_FALSE(Output());
        EXPECT_TRUE(TemporariesGone());
    }
}

// A worker that dies in either pass fails its job: nothing of the output and nothing of the statistics is
// left, although the worker had no chance to clean up.
TEST_F(TargetSizeTest, AJobWhoseWorkerDiesInThePassesLeavesNothing)
{
    const std::string clip = Clip("clip.mkv", 10, 14);
    // The test aid strikes in the per-picture hook, which a text puts in the way.
    ::setenv("VARNO_WORKER_FAULT", "abort@100", 1);
    const CommandRun run = Run({"--profile", "601", "--target-size", "1M", "--text", "x", clip});
    ::unsetenv("VARNO_WORKER_FAULT");
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("The conversion stopped unexpectedly (SIGABRT)"), std::string::npos) << run.err;
    EXPECT_FALSE(Output());
    EXPECT_TRUE(TemporariesGone());
}

} // namespace
} // namespace varno::test
