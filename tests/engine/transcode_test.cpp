/*
 * Runs whole conversions from fixture files and checks what they leave behind. Each test builds a
 * ConversionRequest, passes it to Convert, then checks the returned Conversion's flags, error
 * text, log lines and progress reports, and reads the written file's tracks back to compare
 * formats, sizes, counts and durations. TranscodeTest gives every test its own temporary folder
 * and fixtures, and SetUp loads the media libraries before any fixture is made. Some tests set
 * Prepare to change the engine before it runs, or OnReport to watch each progress report or to
 * stop the run part way.
 */
#include "conversion.h"
#include "engine/video/pass_two_least_rate.h"
#include "fixtures/media_fixtures.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

// Counts the entries of /proc/self/fd, which lists this process's open descriptors, so this works
// only where that directory exists. The descriptor the iterator holds while listing is counted
// too, but it is counted on every call, so two results can still be compared.
int OpenFileHandles()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A missing field gives -1, so a comparison with a real value fails and the test does not throw.
// Text that is present but not a number still makes std::stod throw.
double Number(const TrackInfo& track, const char* field)
{
    auto found = track.find(field);
    return found == track.end() ? -1 : std::stod(found->second);
}

// Every test gets a new folder and fixture set, so no output from one test can be read by another.
class TranscodeTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadMediaLibraries(); }

    // Fills in only the two paths; each test sets the codec, rate and option fields it needs on
    // OutputRecord or InputRecord.
    ConversionRequest Request(const std::string& input, const std::string& outputName)
    {
        ConversionRequest request;
        request.Input = input;
        request.Output = folder.File(outputName);
        return request;
    }

    // Declared before fixtures because fixtures is built from it, and members are built in the
    // order they are declared.
    TempFolder folder;
    MediaFixtures fixtures{folder};
};

TEST_F(TranscodeTest, VideoAndAudioBecomeAnMp4WithVideoFirst)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "clip.mp4");
    request.OutputRecord.VideoCodec = "mpeg4";
    request.OutputRecord.AudioCodec = "aac";
    request.OutputRecord.FrameSize = "320x240";
    request.OutputRecord.AudioSampleRate = 48000;
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    EXPECT_TRUE(result.Logged("Stream mapping:"));
    EXPECT_TRUE(result.Logged("  Stream #0.0 -> #0.0 (Video)"));

    const auto tracks = ReadTracks(request.Output);
    // Three entries: the container first, then one per track in file order, which is how the test
    // sees that video comes before audio.
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].second.at("Format"), "MPEG-4");
    EXPECT_EQ(tracks[1].first, "Video");
    EXPECT_EQ(tracks[2].first, "Audio");
    const TrackInfo& video = tracks[1].second;
    const TrackInfo& audio = tracks[2].second;
    EXPECT_EQ(video.at("Format"), "MPEG-4 Visual");
    EXPECT_EQ(Number(video, "Width"), 320);
    EXPECT_EQ(Number(video, "Height"), 240);
    EXPECT_DOUBLE_EQ(Number(video, "FrameRate"), 25);
    EXPECT_EQ(audio.at("Format"), "AAC");
    EXPECT_EQ(Number(audio, "SamplingRate"), 48000);
    EXPECT_EQ(Number(audio, "Channels"), 2);
    EXPECT_NEAR(Number(video, "Duration"), 2.0, 0.05);
    // The allowed gap is one video frame at 25 fps (0.04 s) plus one AAC frame of 1024 samples at
    // 48 kHz (about 0.0213 s). Either stream may end up to one whole frame of its own past the
    // other.
    EXPECT_NEAR(Number(video, "Duration"), Number(audio, "Duration"), 0.04 + 1024.0 / 48000);
    ASSERT_FALSE(result.Reports.empty());
    EXPECT_TRUE(result.Reports.back().Last);
    // 2 s at 25 fps is 50 frames, and the final report is marked Last.
    EXPECT_EQ(result.Reports.back().FrameNumber, 50);
}

TEST_F(TranscodeTest, TheLongerOfTwoAudioStreamsIsTaken)
{
    ConversionRequest request = Request(fixtures.TwoAudioStreams(), "longer.m4a");
    request.OutputRecord.AudioCodec = "aac";
    request.OutputRecord.DisableVideo = true;
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    const TrackInfo audio = Track(request.Output, "Audio");
    EXPECT_NEAR(Number(audio, "Duration"), 2.0, 0.1);
    // The language tag tells which of the two source streams was kept.
    EXPECT_EQ(audio.at("Language"), "de");
}

TEST_F(TranscodeTest, SetupFailuresStopWithTheirMessage)
{
    struct Case
    {
        const char* Name;
        const char* ExtOptions;
        bool Preview;
        std::string Message;
    };
    // Each case fails after the input opens but before any frame is converted, so Opened is true
    // and Finished is false. For the pass-two case the expected log name is the passlogfile prefix
    // with "-0.log" appended.
    const Case cases[] = {
        {"copy with preview", "vcodec=copy\nan", true,
         "-vcodec copy and PostHooks are incompatible (frames are not decoded)"},
        {"copy with volume", "acodec=copy\nvn\nvol=512", false,
         "-acodec copy and -vol are incompatible (frames are not decoded)"},
        {"map count", "map=0.0", false, "Number of stream maps must match number of output streams"},
        {"missing map source", "map=0.7\nmap=0.1", false, "Could not find input stream #0.7"},
        {"pass two without a log", "pass=2\npasslogfile=/nonexistent/stats", false,
         "Cannot read file: Error reading log file \"/nonexistent/stats-0.log\" for pass-2 encoding"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ConversionRequest request = Request(fixtures.VideoWithAudio(), std::string(test.Name) + ".avi");
        request.OutputRecord.ExtOptions = test.ExtOptions;
        // Takes test by reference; this is safe because Convert runs and returns within the same
        // loop pass.
        request.Prepare = [&](Transcoder& engine) {
            engine.PreviewRequested = test.Preview;
        };
        const Conversion result = Convert(request);
        EXPECT_TRUE(result.Opened) << result.Error;
        EXPECT_FALSE(result.Finished);
        EXPECT_EQ(result.Error, test.Message);
        // The output was already created when the failure happened, so this checks that the engine
        // removes it again.
        EXPECT_FALSE(std::filesystem::exists(request.Output)) << "an empty output is removed";
    }
}

TEST_F(TranscodeTest, AnUnsupportedSampleRateTakesTheClosestOne)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "rate.ac3");
    request.OutputRecord.AudioSampleRate = 8000;
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    // 8000 Hz is not a rate this encoder accepts, and 32000 is the accepted rate closest to it.
    EXPECT_TRUE(result.Logged("Requested sampling rate unsupported using closest supported (32000)"));
    EXPECT_EQ(Number(Track(request.Output, "Audio"), "SamplingRate"), 32000);
}

TEST_F(TranscodeTest, LimitsEndTheConversionEarly)
{
    ConversionRequest timed = Request(fixtures.VideoWithAudio(), "timed.avi");
    // Times are in microseconds: 1'000'000 is 1 s, which is why the report time below is divided
    // by 1e6.
    timed.OutputRecord.RecordingTime = 1'000'000;
    const Conversion shorter = Convert(timed);
    ASSERT_TRUE(shorter.Finished) << shorter.Error;
    EXPECT_NEAR(Number(Track(timed.Output, "Video"), "Duration"), 1.0, 0.05);
    EXPECT_NEAR(static_cast<double>(shorter.Reports.back().Time) / 1e6, 1.0, 0.1);

    ConversionRequest counted = Request(fixtures.VideoWithAudio(), "counted.avi");
    // Only the video frame count limits this run; "an" drops the audio, so audio cannot make the
    // run longer.
    counted.OutputRecord.ExtOptions = "vframes=10\nan";
    const Conversion tenFrames = Convert(counted);
    ASSERT_TRUE(tenFrames.Finished) << tenFrames.Error;
    EXPECT_EQ(Number(Track(counted.Output, "Video"), "FrameCount"), 10);
}

// A small output stays in the output buffer for most of its conversion: the size reported counts it,
// not only what has reached the disk (the container's header alone, at first).
TEST_F(TranscodeTest, TheReportedSizeCountsWhatIsStillBuffered)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "small.mp4");
    request.OutputRecord.VideoCodec = "mpeg4";
    request.OutputRecord.AudioCodec = "aac";
    std::vector<std::pair<std::int64_t, std::int64_t>> reportedAndOnDisk;
    request.OnReport = [&](Transcoder&, const ProgressReport& report) {
        // The last report and the reports before the first frame are skipped, so each entry is
        // taken while packets may still be waiting in the buffer.
        if (!report.Last && report.FrameNumber > 0)
            reportedAndOnDisk.emplace_back(
                report.Size, static_cast<std::int64_t>(std::filesystem::file_size(request.Output)));
    };
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    ASSERT_FALSE(reportedAndOnDisk.empty());
    EXPECT_GT(reportedAndOnDisk.front().first, reportedAndOnDisk.front().second);
    std::int64_t previous = 0;
    for (const auto& [reported, onDisk] : reportedAndOnDisk) {
        // The reported size never goes down and is never smaller than the file on disk.
        EXPECT_GE(reported, std::max(previous, onDisk));
        previous = reported;
    }
    // Once everything is flushed, the final report's size matches the file exactly.
    EXPECT_EQ(result.Reports.back().Size,
              static_cast<std::int64_t>(std::filesystem::file_size(request.Output)));
}

TEST_F(TranscodeTest, AStopRequestLeavesAPlayableFile)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "stopped.mp4");
    request.OutputRecord.VideoCodec = "mpeg4";
    request.OutputRecord.AudioCodec = "aac";
    // Stops from frame 13 onwards, about 0.52 s at 25 fps. The upper bound of 1.9 s leaves room
    // for frames still being processed when the stop takes effect.
    request.OnReport = [](Transcoder& engine, const ProgressReport& report) {
        if (report.FrameNumber > 12)
            engine.RequestStop();
    };
    const Conversion result = Convert(request);
    EXPECT_TRUE(result.Opened) << result.Error;
    EXPECT_FALSE(result.Finished);
    // A stop ends the run without Finished, but it is not an error, so no error text is set.
    EXPECT_TRUE(result.Error.empty()) << result.Error;
    const double duration = Number(Track(request.Output, "Video"), "Duration");
    EXPECT_GT(duration, 0.4);
    EXPECT_LT(duration, 1.9);
}

TEST_F(TranscodeTest, ReadingFailuresLeaveTheirTextAndNoOutput)
{
    // Making the fixtures before the baseline count keeps the descriptors used to create them out
    // of the comparison at the end.
    fixtures.Empty();
    fixtures.TextAsAvi();
    fixtures.VideoWithAudio();
    const int handles = OpenFileHandles();
    // An empty expected message means the library's own wording is not pinned; only a non-empty
    // error is required.
    const std::pair<std::string, std::string> inputs[] = {
        {folder.File("missing.avi"), folder.File("missing.avi") + ": No such file or directory"},
        {fixtures.Empty(), ""},
        {fixtures.TextAsAvi(), ""},
    };
    for (const auto& [input, message] : inputs) {
        SCOPED_TRACE(input);
        const Conversion result = Convert(Request(input, "never.avi"));
        EXPECT_FALSE(result.Opened);
        EXPECT_FALSE(result.Error.empty());
        if (!message.empty()) {
            EXPECT_EQ(result.Error, message);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("never.avi")));

    // This output path cannot be written, so the failure comes while opening the output, after the
    // input has opened; the message must name the file.
    const Conversion unwritable = Convert(Request(fixtures.VideoWithAudio(), "../../proc/varno.avi"));
    EXPECT_FALSE(unwritable.Opened);
    EXPECT_NE(unwritable.Error.find("varno.avi"), std::string::npos) << unwritable.Error;
    EXPECT_EQ(OpenFileHandles(), handles) << "every failed open closed what it opened";
}

TEST_F(TranscodeTest, ATruncatedInputConvertsWhatItHas)
{
    const Conversion result = Convert(Request(fixtures.TruncatedAvi(), "rest.avi"));
    // A truncated file may be refused at open, which is accepted if an error is given; once it
    // opens, the conversion must finish.
    if (!result.Opened) {
        EXPECT_FALSE(result.Error.empty());
        return;
    }
    EXPECT_TRUE(result.Finished) << result.Error;
}

TEST_F(TranscodeTest, AnEncoderRefusingItsParametersLeavesNoEmptyFile)
{
    ConversionRequest request = Request(fixtures.OddFrameSize(), "odd.mp4");
    request.OutputRecord.VideoCodec = "libx264";
    const Conversion result = Convert(request);
    EXPECT_TRUE(result.Opened) << result.Error;
    // rfind with position 0 tests only for this prefix, since the encoder's own detail may follow
    // it.
    EXPECT_EQ(result.Error.rfind("Error while opening encoder for output stream #0.0 (Video)", 0), 0u)
        << result.Error;
    EXPECT_FALSE(std::filesystem::exists(request.Output));
}

TEST_F(TranscodeTest, TooFewFramesAtTheTargetRateAreDroppedUnlessSyncIsOff)
{
    ConversionRequest dropping = Request(fixtures.NtscRate(), "dropping.avi");
    dropping.OutputRecord.FrameRate = "25";
    dropping.OutputRecord.VideoCodec = "mpeg4";
    const Conversion dropped = Convert(dropping);
    ASSERT_TRUE(dropped.Finished) << dropped.Error;
    // Going down to 25 fps needs fewer pictures than the source gives, so the final report line
    // shows dup=0 and a drop count.
    EXPECT_NE(dropped.Reports.back().Line.find(" dup=0 drop="), std::string::npos)
        << dropped.Reports.back().Line;

    ConversionRequest passing = Request(fixtures.NtscRate(), "passing.avi");
    passing.OutputRecord.FrameRate = "25";
    passing.OutputRecord.VideoCodec = "mpeg4";
    // With sync method 0 every picture is passed through, and the report line has no drop field at
    // all.
    passing.OutputRecord.VideoSyncMethod = 0;
    const Conversion kept = Convert(passing);
    ASSERT_TRUE(kept.Finished) << kept.Error;
    EXPECT_EQ(kept.Reports.back().Line.find("drop="), std::string::npos) << kept.Reports.back().Line;
}

// However few or many pictures the source has, the last one is shown until the source's pictures end, in
// a container of a constant rate and in one of a variable rate, and where the packets tell no durations
// (ASF: millisecond timestamps, so the rate seems to be 1000 pictures a second).
TEST_F(TranscodeTest, TheLastPictureKeepsItsDisplayTime)
{
    struct Case
    {
        const char* name;
        AVRational sourceRate;
        int pictures;
        const char* source;
        const char* sourceCodec;
        const char* output;
    };
    const Case cases[] = {
        {"two pictures at 1 fps into mp4", {1, 1}, 2, "slow.mp4", "mpeg4", "slow.mp4"},
        {"two pictures at 1 fps into mkv", {1, 1}, 2, "slow.mkv", "mpeg4", "slow.mkv"},
        {"16 pictures at 25 fps into mp4", {25, 1}, 16, "short.mp4", "mpeg4", "short.mp4"},
        {"16 pictures at 25 fps into mkv", {25, 1}, 16, "short.mkv", "mpeg4", "short.mkv"},
        {"two pictures at 1 fps from mov", {1, 1}, 2, "slow.mov", "mpeg4", "from_mov.mp4"},
        {"two pictures at 1 fps from flv", {1, 1}, 2, "slow.flv", "flv", "from_flv.mp4"},
        {"two pictures at 1 fps from avi", {1, 1}, 2, "slow.avi", "mpeg4", "from_avi.mp4"},
        {"two pictures at 1 fps from wmv", {1, 1}, 2, "slow.wmv", "wmv2", "from_wmv.mp4"},
        {"16 pictures at 25 fps from wmv", {25, 1}, 16, "short.wmv", "wmv2", "from_short_wmv.mp4"},
    };
    // One output picture at the 29.97 fps target (1001/30000 s, about 0.0334 s) is the tolerance
    // on each duration.
    const double outputFrame = 1001.0 / 30000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Codec = c.sourceCodec;
        recipe.Video->FrameRate = c.sourceRate;
        // For example 2 pictures at 1 fps last 2 s, and 16 at 25 fps last 0.64 s. This is the
        // duration the output must keep.
        recipe.Video->Seconds = c.pictures / av_q2d(c.sourceRate);
        // The "source_" prefix keeps each source apart from an output of the same name in the same
        // folder.
        const std::string input = folder.File(std::string("source_") + c.source);
        WriteMediaFile(input, recipe);

        ConversionRequest request = Request(input, c.output);
        request.OutputRecord.VideoCodec = "mpeg4";
        request.OutputRecord.FrameRate = "29.97";
        const Conversion result = Convert(request);
        ASSERT_TRUE(result.Finished) << result.Error;
        EXPECT_NEAR(Number(Track(request.Output, "Video"), "Duration"), recipe.Video->Seconds, outputFrame);
    }
}

TEST_F(TranscodeTest, FortyEightKilohertzStereoBecomesMonoAtCdRate)
{
    // The mp3 extension chooses the container and its audio encoder; the rate and channel count
    // are asked for explicitly.
    ConversionRequest request = Request(fixtures.NtscRate(), "mono.mp3");
    request.OutputRecord.AudioSampleRate = 44100;
    request.OutputRecord.AudioChannels = 1;
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    const TrackInfo audio = Track(request.Output, "Audio");
    EXPECT_EQ(audio.at("Format"), "MPEG Audio");
    EXPECT_EQ(Number(audio, "SamplingRate"), 44100);
    EXPECT_EQ(Number(audio, "Channels"), 1);
    EXPECT_NEAR(Number(audio, "Duration"), 1.0, 0.06);
}

TEST_F(TranscodeTest, AudioStartingLateIsPaddedWithSilenceWhenSyncIsOn)
{
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    recipe.Video->Seconds = 2.0;
    AudioTrack late;
    late.Seconds = 1.5;
    // The audio covers 0.5 s to 2.0 s, so with sync on, 0.5 s of silence must fill the start to
    // match the 2 s video.
    late.StartSeconds = 0.5;
    recipe.Audio = {late};
    const std::string input = folder.File("late_audio.mkv");
    WriteMediaFile(input, recipe);

    ConversionRequest request = Request(input, "synced.mp4");
    request.OutputRecord.VideoCodec = "mpeg4";
    request.OutputRecord.AudioCodec = "aac";
    request.OutputRecord.AudioSyncMethod = 1;
    request.Prepare = [](Transcoder& engine) {
        // The silence message is checked below, and a verbosity of 3 is needed for it to be
        // logged.
        engine.Settings().Verbose = 3;
    };
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    EXPECT_TRUE(result.Logged("audio samples of silence"));
    const double video = Number(Track(request.Output, "Video"), "Duration");
    const double audio = Number(Track(request.Output, "Audio"), "Duration");
    // One video frame plus one AAC frame at 44.1 kHz, the same kind of allowance as the first
    // test.
    EXPECT_NEAR(audio, video, 0.04 + 1024.0 / 44100);
}

TEST_F(TranscodeTest, AStartTimeSeeksFromTheContainersOwnStart)
{
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    recipe.Video->Seconds = 3.0;
    // Timestamps start at 1.4 s, so a start time of 1 s counted from there skips to 2.4 s and
    // leaves 3 - 1 = 2 s.
    recipe.Video->StartSeconds = 1.4;
    const std::string input = folder.File("late_start.mkv");
    WriteMediaFile(input, recipe);

    ConversionRequest request = Request(input, "from_one.avi");
    request.InputRecord.StartTime = 1'000'000;
    request.OutputRecord.VideoCodec = "mpeg4";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    EXPECT_NEAR(Number(Track(request.Output, "Video"), "Duration"), 2.0, 0.1);
}

TEST_F(TranscodeTest, FromAStartTimeOnlyTheRestOfTheInputIsExpected)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "from_half.avi");
    request.InputRecord.StartTime = 500'000;
    request.OutputRecord.VideoCodec = "mpeg4";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    ASSERT_FALSE(result.Reports.empty());
    // 0.5 s into the 2 s clip leaves 1.5 s. Both the expected total and the time reached are in
    // microseconds.
    EXPECT_NEAR(static_cast<double>(result.Reports.back().TotalDuration), 1.5e6, 0.05e6);
    EXPECT_NEAR(static_cast<double>(result.Reports.back().Time), 1.5e6, 0.1e6);
}

TEST_F(TranscodeTest, TheSizeLimitEndsTheConversionOnceReached)
{
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "limited.avi");
    // fs is in bytes. It is checked as output is written, so the file passes 20000 but stays well
    // below 60000 and shorter than the full clip.
    request.OutputRecord.ExtOptions = "fs=20000";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    const auto size = std::filesystem::file_size(request.Output);
    EXPECT_GT(size, 20000u);
    EXPECT_LT(size, 60000u);
    EXPECT_LT(Number(Track(request.Output, "Video"), "Duration"), 1.9);
}

TEST_F(TranscodeTest, StreamCopyStartsAtAKeyFrameUnlessAskedOtherwise)
{
    auto copiedFrames = [&](const char* name, const char* options) {
        ConversionRequest request = Request(fixtures.VideoWithAudio(), name);
        request.OutputRecord.ExtOptions = options;
        request.OutputRecord.StartTime = 200'000;
        const Conversion result = Convert(request);
        EXPECT_TRUE(result.Finished) << result.Error;
        return VideoPackets(request.Output);
    };
    const double fromKeyFrame = copiedFrames("from_key.avi", "vcodec=copy\nan\ncopyinkf=0");
    const double everything = copiedFrames("all.avi", "vcodec=copy\nan\ncopyinkf=1");
    // The source has a key frame every 12 pictures; 0.2 s is picture 5 of 50.
    EXPECT_EQ(everything, 45);
    EXPECT_EQ(fromKeyFrame, 38);
}

TEST_F(TranscodeTest, TwoPassesShareTheirStatistics)
{
    const std::string prefix = folder.File("stats");
    for (const char* pass : {"1", "2"}) {
        ConversionRequest request = Request(fixtures.VideoWithAudio(), std::string("pass") + pass + ".avi");
        request.OutputRecord.VideoCodec = "mpeg4";
        request.OutputRecord.VideoBitrate = 300000;
        // Both passes use the same passlogfile prefix: pass 1 writes prefix-0.log and pass 2 reads
        // it back.
        request.OutputRecord.ExtOptions = std::string("an\npass=") + pass + "\npasslogfile=" + prefix;
        const Conversion result = Convert(request);
        ASSERT_TRUE(result.Finished) << pass << ": " << result.Error;
    }
    EXPECT_GT(std::filesystem::file_size(prefix + "-0.log"), 0u);
    EXPECT_EQ(VideoPackets(folder.File("pass2.avi")), 50);
}

// The statistics read for the second pass belong to the program, not to the encoder, so they must be
// freed even when the encoder refuses them; the leak checker of the sanitizer build catches it if not.
TEST_F(TranscodeTest, ASecondPassEncoderThatFailsToOpenStopsWithItsMessage)
{
    const std::string prefix = folder.File("unusable");
    // The file exists, so the read succeeds, but its contents are not valid statistics, so the
    // encoder refuses to open.
    WriteTextFile(prefix + "-0.log", "these are not rate control statistics\n");
    ConversionRequest request = Request(fixtures.VideoWithAudio(), "refused.avi");
    request.OutputRecord.VideoCodec = "mpeg4";
    request.OutputRecord.ExtOptions = "an\npass=2\npasslogfile=" + prefix;
    const Conversion result = Convert(request);
    EXPECT_TRUE(result.Opened) << result.Error;
    EXPECT_FALSE(result.Finished);
    EXPECT_EQ(result.Error, "Error while opening encoder for output stream #0.0 (Video) - maybe incorrect "
                            "parameters such as bit_rate, rate, width or height. Please check error log "
                            "message to find out more detail information.");
    EXPECT_FALSE(std::filesystem::exists(request.Output)) << "an empty output is removed";
}

// The extension picks a container that can hold that encoder's output.
struct LowRateCase
{
    const char* Encoder;
    const char* Extension;
};

// Below the least rate the statistics allow, these encoders refuse to open, and the library's clean-up of
// that refusal frees memory twice, which took the process down: the engine refuses first. Just under the
// bound the library fails as well; just above it the second pass converts.
TEST_F(TranscodeTest, ASecondPassBelowTheLeastRateItsStatisticsAllowFailsWithTheRateAndTheLeast)
{
    const LowRateCase cases[] = {{"mpeg4", "avi"}, {"wmv2", "wmv"}, {"mpeg2video", "mpg"}};
    for (const LowRateCase& test : cases) {
        SCOPED_TRACE(test.Encoder);
        const std::string prefix = folder.File(std::string("stats-") + test.Encoder);
        const auto convert = [&](int pass, int bitrate) {
            ConversionRequest request = Request(
                fixtures.VideoWithAudio(), std::string("pass") + std::to_string(pass) + "." + test.Extension);
            request.OutputRecord.VideoCodec = test.Encoder;
            request.OutputRecord.VideoBitrate = bitrate;
            request.OutputRecord.ExtOptions = "an\npass=" + std::to_string(pass) + "\npasslogfile=" + prefix;
            // Removes what the previous call left under the same name, so the existence check
            // further down sees only this call's output.
            std::filesystem::remove(request.Output);
            return std::pair{Convert(request), request.Output};
        };
        ASSERT_TRUE(convert(1, 300'000).first.Finished);
        // The least rate comes only from pass 1's statistics text; the second argument is left
        // empty.
        const std::optional<double> least = LeastPassTwoBitrate(ReadTextFile(prefix + "-0.log"), {});
        ASSERT_TRUE(least);
        for (const double share : {0.3, 0.98}) {
            // For example, with a least rate of 400000, 0.98 gives 392000, which appears in the
            // message as "392 kbit/s" because the message uses bitrate / 1000.
            const int bitrate = static_cast<int>(*least * share);
            const auto [refused, output] = convert(2, bitrate);
            EXPECT_FALSE(refused.Finished);
            EXPECT_EQ(refused.Error.rfind("The video bit rate of " + std::to_string(bitrate / 1000) +
                                              " kbit/s is too low for this video: the encoder " +
                                              test.Encoder + " needs at least ",
                                          0),
                      0u)
                << refused.Error;
            EXPECT_FALSE(std::filesystem::exists(output));
        }
        // 5 % above the least rate must pass and convert all 50 pictures.
        const auto [converted, output] = convert(2, static_cast<int>(*least * 1.05));
        EXPECT_TRUE(converted.Finished) << converted.Error;
        EXPECT_EQ(VideoPackets(output), 50);
    }
}

TEST_F(TranscodeTest, SubtitlesAreReencodedWithTheirTiming)
{
    const std::string input = folder.File("lines.srt");
    // Two cues, from 0.5 s to 1.5 s and from 2.0 s to 3.25 s, in SRT's comma-millisecond form.
    WriteTextFile(input, "1\n00:00:00,500 --> 00:00:01,500\nFirst line\n\n2\n00:00:02,000 --> 00:00:03,250\n"
                         "Second line\n\n");
    ConversionRequest request = Request(input, "lines.ass");
    request.OutputRecord.SubtitleCodec = "ass";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    const std::string written = ReadTextFile(request.Output);
    // ASS writes the same times as H:MM:SS.cc with hundredths, so 00:00:00,500 becomes 0:00:00.50.
    EXPECT_NE(written.find("0:00:00.50,0:00:01.50"), std::string::npos) << written;
    EXPECT_NE(written.find("Second line"), std::string::npos) << written;
}

} // namespace
} // namespace varno::test
