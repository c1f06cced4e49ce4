// Sources from real devices and programs that broke a job with one profile while others took them: rates
// no encoder can count in, pictures that change size midway, tiny silent clips for a Flash movie, and
// silent clips for a profile of sound alone. Each converts, or fails with words the user can act on.
#include "job_run_fixture.h"
#include "output_names.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace varno::test {
namespace {

constexpr const char* kGeneral = "varnovideoformat.ini";

VideoTrack Pictures(const std::string& codec, int width, int height, AVRational rate, double seconds)
{
    VideoTrack video;
    video.Codec = codec;
    video.PixelFormat = codec == "libx264" ? "yuv420p" : "";
    video.Width = width;
    video.Height = height;
    video.FrameRate = rate;
    video.Seconds = seconds;
    return video;
}

struct QuirkCase
{
    std::string Name;
    int Code;
    std::string File;
    MediaFileRecipe Recipe;
    double OutputRate = 0; // expected picture rate of the output, 0: not checked
};

void PrintTo(const QuirkCase& quirk, std::ostream* stream)
{
    *stream << quirk.Name;
}

class SourceQuirk : public JobRunTest, public ::testing::WithParamInterface<QuirkCase>
{
protected:
    // Converts `source` with the general edition's profile `code` and its default choices.
    RunPlan Convert(int code, const std::string& source)
    {
        StoreDefaultChoices(code, kGeneral);
        AddJob(source);
        RunPlan plan = AddTasks(Options(code, kGeneral));
        if (plan.Failures.empty())
            RunAndWait();
        return plan;
    }
};

TEST_P(SourceQuirk, Converts)
{
    const QuirkCase& quirk = GetParam();
    const std::string source = folder.File(quirk.File);
    WriteMediaFile(source, quirk.Recipe);
    const RunPlan plan = Convert(quirk.Code, source);
    ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
    ASSERT_FALSE(Ends().empty());
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();
    const TrackInfo video = PictureTrack(plan.OutputFiles[0]);
    EXPECT_FALSE(video.empty());
    if (quirk.OutputRate > 0) {
        EXPECT_NEAR(std::stod(video.at("FrameRate")), quirk.OutputRate, quirk.OutputRate * 0.01);
    }
}

std::vector<QuirkCase> QuirkCases()
{
    std::vector<QuirkCase> cases;
    // MPEG-4 Part 2 counts time in 16 bits: an "as source" rate with a long fraction must be brought near.
    MediaFileRecipe phone;
    phone.Video = Pictures("libx264", 320, 180, {30, 1}, 2.0);
    phone.Video->VariableRate = true;
    cases.push_back({"DivxFromAVariableRatePhoneClip", 2101, "phone.mp4", phone, 0});
    MediaFileRecipe fast;
    fast.Video = Pictures("mjpeg", 160, 120, {10000000, 53376}, 1.0);
    cases.push_back({"DivxFrom187fps", 2101, "fast.avi", fast, 187.35});
    cases.push_back({"WmvFrom187fps", 2605, "fast.avi", fast, 187.35});
    // A Flash movie stores its rate in 8.8 bits and takes small silent sources.
    MediaFileRecipe tinyFlv;
    tinyFlv.Video = Pictures("flv", 84, 34, {1, 1}, 4.0);
    cases.push_back({"SwfFromATinySilentFlashVideo", 1901, "tiny.flv", tinyFlv, 0});
    MediaFileRecipe tinyWebm;
    tinyWebm.Video = Pictures("libvpx", 84, 34, {1, 1}, 4.0);
    tinyWebm.Video->VariableRate = true;
    cases.push_back({"SwfFromATinySilentWebm", 1901, "tiny.webm", tinyWebm, 0});
    MediaFileRecipe tinyWmv;
    tinyWmv.Video = Pictures("wmv2", 84, 34, {5, 1}, 2.0);
    cases.push_back({"SwfFromATinySilentWmv", 1901, "tiny.wmv", tinyWmv, 0});
    MediaFileRecipe fastFlash;
    fastFlash.Video = Pictures("mjpeg", 160, 120, {1000, 1}, 0.5);
    cases.push_back({"SwfFrom1000fps", 1901, "fast1000.avi", fastFlash, 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceQuirk, ::testing::ValuesIn(QuirkCases()),
                         [](const ::testing::TestParamInfo<QuirkCase>& tested) { return tested.param.Name; });

// Pictures that change size midway (recordings joined end to end; a header that tells the coded size,
// not the shown one) are scaled to the size the output started with, with profiles that keep the
// source's size as with those that set one.
TEST_F(SourceQuirk, PicturesThatChangeSizeMidwayKeepTheFirstSize)
{
    for (int code : {2500, 2605, 2101}) {
        SCOPED_TRACE(code);
        const std::string first = folder.File("first.h264");
        const std::string second = folder.File("second.h264");
        MediaFileRecipe recipe;
        recipe.Video = Pictures("libx264", 214, 160, {15, 1}, 1.0);
        WriteMediaFile(first, recipe);
        recipe.Video = Pictures("libx264", 160, 120, {15, 1}, 1.0);
        WriteMediaFile(second, recipe);
        const std::string joined = folder.File("joined" + std::to_string(code) + ".h264");
        {
            std::ofstream out(joined, std::ios::binary);
            out << std::ifstream(first, std::ios::binary).rdbuf()
                << std::ifstream(second, std::ios::binary).rdbuf();
        }
        records.clear();
        checks.clear();
        ends.clear();
        const RunPlan plan = Convert(code, joined);
        ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
        ASSERT_FALSE(Ends().empty());
        ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg;
        EXPECT_NE(Ends()[0].ExceptionMsg, "Assertion failure");
        const TrackInfo video = PictureTrack(plan.OutputFiles[0]);
        EXPECT_NEAR(Seconds(Track(plan.OutputFiles[0], "General")["Duration"]), 2.0, 0.2);
        if (code != 2101) {
            EXPECT_EQ(video.at("Width") + "x" + video.at("Height"), "214x160");
        }
    }
}

// The MPEG-2 program and transport stream profiles take their norm from the source's picture rate; a
// source of sound alone has none and takes the default norm instead of failing with "frame_rate is
// invalid.".
TEST_F(SourceQuirk, VideoProfilesTakeASourceOfSoundAloneOrSayWhatTheyNeed)
{
    MediaFileRecipe sound;
    AudioTrack tone;
    tone.Codec = "pcm_s16le";
    tone.Seconds = 1.0;
    sound.Audio.push_back(tone);
    const std::string source = folder.File("tone.wav");
    WriteMediaFile(source, sound);
    for (int code : {2107, 2108}) {
        records.clear();
        checks.clear();
        ends.clear();
        const RunPlan plan = Convert(code, source);
        ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
        ASSERT_FALSE(Ends().empty());
        EXPECT_TRUE(Ends()[0].Finished) << code << ": " << Ends()[0].ExceptionMsg;
        EXPECT_FALSE(Track(plan.OutputFiles[0], "Audio").empty()) << code;
    }
    // A DV file is pictures that carry their sound: it cannot hold sound alone.
    records.clear();
    checks.clear();
    const RunPlan dv = Convert(2608, source);
    ASSERT_EQ(dv.Failures.size(), 1u);
    EXPECT_EQ(dv.Failures[0].Message, "tone.wav: has no pictures to convert to DV");
}

// A profile of sound alone says what is missing instead of the engine's "does not contain any stream",
// and writes nothing.
TEST_F(SourceQuirk, SoundProfilesRefuseASilentSourceInWords)
{
    MediaFileRecipe silent;
    silent.Video = Pictures("mpeg4", 176, 144, {25, 1}, 1.0);
    const std::string source = folder.File("silent.avi");
    WriteMediaFile(source, silent);
    const std::vector<std::pair<int, std::string>> profiles = {{2700, "MP3"}, {2701, "AAC"}, {2702, "M4A"},
                                                               {2703, "WMA"}, {2704, "WAV"}, {2705, "OGG"},
                                                               {2706, "AC3"}};
    for (const auto& [code, format] : profiles) {
        records.clear();
        checks.clear();
        const RunPlan plan = Convert(code, source);
        ASSERT_EQ(plan.Failures.size(), 1u) << code;
        EXPECT_EQ(plan.Failures[0].Message, "silent.avi: has no sound to convert to " + format);
        EXPECT_TRUE(plan.OutputFiles.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(outputFolder) && !std::filesystem::is_empty(outputFolder));
}

} // namespace
} // namespace varno::test
