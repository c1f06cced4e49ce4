// The DV profiles take sources of every picture rate, channel count and sample rate: each file converts
// to the end, with its sound, and the process lives through it. The DV muxer aborts the process on sound
// it cannot fit to its frames, so a fault here ends the test program rather than failing one test.
#include "job_run_fixture.h"
#include "output_names.h"

#include <cmath>

namespace varno::test {
namespace {

struct DvSource
{
    int FramesPerSecond;
    int Channels;
    int SampleRate;
    double Seconds;
    int Width = 160;
    int Height = 120;
};

struct DvCase
{
    int Code; // 2608 NTSC, 2609 PAL
    DvSource Source;
};

void PrintTo(const DvCase& dvCase, std::ostream* stream)
{
    *stream << (dvCase.Code == 2608 ? "Ntsc" : "Pal") << dvCase.Source.FramesPerSecond << "fps"
            << dvCase.Source.Channels << "ch" << dvCase.Source.SampleRate << "Hz";
}

MediaFileRecipe Recipe(const DvSource& source)
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = "libx264";
    video.PixelFormat = "yuv420p";
    video.Width = source.Width;
    video.Height = source.Height;
    video.FrameRate = {source.FramesPerSecond, 1};
    video.Seconds = source.Seconds;
    recipe.Video = video;
    AudioTrack audio;
    audio.Codec = "aac";
    audio.SampleRate = source.SampleRate;
    audio.Channels = source.Channels;
    audio.Seconds = source.Seconds;
    recipe.Audio.push_back(audio);
    return recipe;
}

class DvProfile : public JobRunTest, public ::testing::WithParamInterface<DvCase>
{
};

TEST_P(DvProfile, ConvertsTheWholeSourceWithItsSound)
{
    const DvCase& dvCase = GetParam();
    const std::string source = folder.File("source.mp4");
    WriteMediaFile(source, Recipe(dvCase.Source));
    StoreDefaultChoices(dvCase.Code, "varnovideoformat.ini");
    AddJob(source);
    RunPlan plan = AddTasks(Options(dvCase.Code, "varnovideoformat.ini"));
    ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
    RunAndWait();
    ASSERT_FALSE(Ends().empty());
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();

    const std::string& output = plan.OutputFiles[0];
    TrackInfo audio = Track(output, "Audio");
    EXPECT_EQ(audio["SamplingRate"], "48000");
    EXPECT_EQ(audio["Channels"], "2");
    const double outputRate = dvCase.Code == 2608 ? 30000.0 / 1001 : 25.0;
    EXPECT_NEAR(Seconds(Track(output, "General")["Duration"]), dvCase.Source.Seconds, 2 / outputRate);
}

std::vector<DvCase> Cases()
{
    std::vector<DvSource> sources;
    for (int rate : {1, 8, 12, 15, 24})
        sources.push_back({rate, 6, 44100, 6.0});
    for (int channels : {1, 2})
        sources.push_back({8, channels, 44100, 6.0});
    for (int sampleRate : {22050, 48000})
        sources.push_back({8, 6, sampleRate, 6.0});
    std::vector<DvCase> cases;
    for (int code : {2608, 2609}) {
        for (const DvSource& source : sources)
            cases.push_back({code, source});
    }
    // The file that once ended the process: 800 x 600 H.264 at 8 fps with 6-channel AAC, 46.6 s.
    cases.push_back({2608, {8, 6, 44100, 46.6, 800, 600}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, DvProfile, ::testing::ValuesIn(Cases()));

} // namespace
} // namespace varno::test
