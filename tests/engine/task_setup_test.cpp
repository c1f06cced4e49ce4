/*
 * Checks SetUpTaskInput and SetUpTaskOutput against a TestEngine that records the settings in
 * force at each call it receives. Calls are looked up as "input", "output", "audio" or "video",
 * the last two by index. Record fields win over the option text, the frame size and filters are
 * applied last, a target comes before the text, and each task starts from the defaults. A failed
 * output returns its record to the initial values. Last comes the conversion of calendar days with
 * a local offset to Unix seconds.
 */
#include "engine/options/task_setup.h"
#include "fixtures/media_fixtures.h"
#include "test_engine.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno::test {
namespace {

class TaskSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        InputOptions input;
        // Each test starts with an input set up on the shared engine, so that output setups have
        // one.
        ASSERT_TRUE(Succeeded(SetUpTaskInput(engine, input, "/media/in.avi"))) << error;
    }

    bool SetUpOutput(OutputOptions& output)
    {
        return Succeeded(SetUpTaskOutput(engine, output, "/media/out.mp4"));
    }

    // The outcome as a flag, its message kept in `error`.
    bool Succeeded(const Result& result)
    {
        error = result.Error();
        return result.Ok();
    }

    TestEngine engine;
    std::string error;
};

TEST_F(TaskSetupTest, TheInputRecordIsAppliedBeforeTheInputOpens)
{
    TestEngine fresh;
    InputOptions input;
    // The upper-case name is lowercased to vcodec; the ASSERT below checks that the whole text is
    // taken.
    input.ExtOptions = "VCODEC=h264\nar=22050\nvpre=slow";
    input.FileFormat = "avi";
    input.StartTime = 2'000'000;
    input.ProgramID = 3;
    ASSERT_TRUE(Succeeded(SetUpTaskInput(fresh, input, "/media/clip.avi"))) << error;

    EXPECT_EQ(input.FileName, "/media/clip.avi");
    const EngineSettings& atOpen = fresh.Call("input").Settings;
    EXPECT_EQ(fresh.Call("input").FileName, "/media/clip.avi");
    EXPECT_EQ(atOpen.VideoCodecName, "h264");
    EXPECT_EQ(atOpen.AudioSampleRate, 22050);
    EXPECT_EQ(atOpen.ForcedFormat, "avi");
    EXPECT_EQ(atOpen.StartTime, 2'000'000);
    EXPECT_EQ(atOpen.ProgramID, 3);
    // Verbose is 1 at open, though neither the record nor the text sets it.
    EXPECT_EQ(atOpen.Verbose, 1);
}

TEST_F(TaskSetupTest, EachTaskStartsFromTheDefaults)
{
    InputOptions first;
    first.ExtOptions = "ar=8000\nvn\nthreads=2";
    EXPECT_FALSE(Succeeded(SetUpTaskInput(engine, first, "/media/a.avi")));
    // The threads line makes the whole input setup fail with this message.
    EXPECT_EQ(error, "TODO: option - threads");

    InputOptions second;
    ASSERT_TRUE(Succeeded(SetUpTaskInput(engine, second, "/media/b.avi")));
    const EngineSettings& atOpen = engine.calls.back().Settings;
    // The second task sees 44100 and video enabled again, so the first task's ar=8000 and vn did
    // not carry over.
    EXPECT_EQ(atOpen.AudioSampleRate, 44100);
    EXPECT_FALSE(atOpen.VideoDisable);
}

TEST_F(TaskSetupTest, TheTextFillsAnEmptyCodecAndKeepsItsOwnForTheExtraStream)
{
    OutputOptions onlyText;
    onlyText.ExtOptions = "acodec=mp2\nnewaudio=";
    ASSERT_TRUE(SetUpOutput(onlyText)) << error;
    // With no codec in the record, the text's acodec fills the main output.
    EXPECT_EQ(engine.Call("output").Settings.AudioCodecName, "mp2");

    TestEngine both;
    InputOptions input;
    ASSERT_TRUE(Succeeded(SetUpTaskInput(both, input, "/media/in.avi")));
    OutputOptions record;
    record.AudioCodec = "aac";
    record.ExtOptions = "acodec=mp2\nnewaudio=";
    ASSERT_TRUE(Succeeded(SetUpTaskOutput(both, record, "/media/out.mp4"))) << error;
    // The record's aac wins on the main output, while the text's mp2 goes to the extra stream that
    // newaudio adds.
    EXPECT_EQ(both.Call("output").Settings.AudioCodecName, "aac");
    EXPECT_EQ(both.Call("audio").Settings.AudioCodecName, "mp2");
}

TEST_F(TaskSetupTest, RecordFieldsWinOverTheTextAndSizeAndFiltersComeLast)
{
    OutputOptions output;
    output.AudioSampleRate = 48000;
    output.FrameSize = "320x240";
    output.VideoFilters = "hflip";
    output.AudioLanguage = "eng";
    output.VideoSyncMethod = 1;
    output.RecordingTime = 5'000'000;
    output.StreamInfo.Title = "Holiday";
    output.StreamInfo.Year = 2009;
    output.ExtOptions = "ar=22050<CRLF>s=640x480<CRLF>vf=vflip<CRLF>alang=fre<CRLF>vsync=0";
    ASSERT_TRUE(SetUpOutput(output)) << error;

    const EngineSettings& atOpen = engine.Call("output").Settings;
    EXPECT_EQ(atOpen.AudioSampleRate, 48000);
    EXPECT_EQ(atOpen.FrameWidth, 320);
    // Every record field beats its text line, although the text sets a different value for each.
    EXPECT_EQ(atOpen.VideoFilters, "hflip");
    EXPECT_EQ(atOpen.AudioLanguage, "eng");
    EXPECT_EQ(atOpen.VideoSyncMethod, 1);
    EXPECT_EQ(atOpen.RecordingTime, 5'000'000);
    // The year entry comes before the title entry.
    EXPECT_EQ(atOpen.Metadata,
              (std::vector<std::pair<std::string, std::string>>{{"year", "2009"}, {"title", "Holiday"}}));
    EXPECT_EQ(output.FileName, "/media/out.mp4");
}

TEST_F(TaskSetupTest, ExtraVideoStreamsTakeTheirOwnSizeAndCodec)
{
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    output.ExtOptions = "vcodec=mpeg4\ns=640x480\nnewvideo\nvcodec=mjpeg\ns=160x120\nnewvideo";
    ASSERT_TRUE(SetUpOutput(output)) << error;

    EXPECT_EQ(engine.Call("output").Settings.FrameWidth, 640);
    EXPECT_EQ(engine.Call("video", 0).Settings.VideoCodecName, "mpeg4");
    EXPECT_EQ(engine.Call("video", 0).Settings.FrameWidth, 640);
    EXPECT_EQ(engine.Call("video", 1).Settings.VideoCodecName, "mjpeg");
    EXPECT_EQ(engine.Call("video", 1).Settings.FrameWidth, 160);
}

TEST_F(TaskSetupTest, ATargetRecordSetsTheDiscSettingsBeforeTheText)
{
    OutputOptions output;
    output.Target = 3;
    output.TVStandard = 2;
    output.ExtOptions = "b=5000000";
    ASSERT_TRUE(SetUpOutput(output)) << error;
    const EngineSettings& atOpen = engine.Call("output").Settings;
    EXPECT_EQ(atOpen.ForcedFormat, "dvd");
    EXPECT_EQ(atOpen.FrameHeight, 480);
    // The target's disc settings come first, and the text's b=5000000 still reaches the video
    // options in the store.
    EXPECT_EQ(engine.OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO]->bit_rate, 5000000);
}

TEST_F(TaskSetupTest, AFailedOutputReturnsItsRecordToTheInitialValues)
{
    OutputOptions badOption;
    badOption.VideoCodec = "mpeg4";
    badOption.ExtOptions = "pass=3";
    EXPECT_FALSE(SetUpOutput(badOption));
    EXPECT_EQ(error, "pass number can be only 1 or 2");
    // The failed setup resets the field it had been given: VideoCodec is emptied, and below
    // AudioBitrate goes back to -1.
    EXPECT_TRUE(badOption.VideoCodec.empty());

    // Makes the test engine refuse to open the output.
    engine.outputOpens = false;
    OutputOptions refused;
    refused.AudioBitrate = 128000;
    EXPECT_FALSE(SetUpOutput(refused));
    EXPECT_EQ(error, "/media/out.mp4: Permission denied");
    EXPECT_EQ(refused.AudioBitrate, -1);
}

TEST(StreamInfo, CalendarTimesBecomeSecondsSince1970WithTheLocalOffset)
{
    // Day 25569.0 maps to 0. Half a day adds 43200, and the offset in minutes is subtracted: 60
    // gives 43200 - 3600 = 39600, while -300 adds 18000.
    EXPECT_EQ(UnixSecondsOfLocalDays(25569.0, 0), 0);
    EXPECT_EQ(UnixSecondsOfLocalDays(25569.5, 0), 43200);
    EXPECT_EQ(UnixSecondsOfLocalDays(25569.5, 60), 39600);
    EXPECT_EQ(UnixSecondsOfLocalDays(40000.25, -300), (40000 - 25569) * 86400LL + 21600 + 18000);
}

} // namespace
} // namespace varno::test
