// Files whose container states no duration, or guesses one from the bit rate: the probe reports the
// length their packets span, as the decoder counts it.
#include "fixtures/decoded_video.h"
#include "media/av_handles.h"
#include "media/measured_duration.h"
#include "probe/media_probe.h"
#include "probe_test_support.h"

#include <fstream>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {
namespace {

using test::AudioTrack;
using test::MediaFileRecipe;
using test::ProbeTest;
using test::VideoTrack;

MediaFileRecipe RawVideo(const char* format, const char* codec, AVRational rate, double seconds)
{
    MediaFileRecipe recipe;
    recipe.Format = format;
    recipe.Video = VideoTrack{};
    recipe.Video->Codec = codec;
    recipe.Video->FrameRate = rate;
    recipe.Video->Seconds = seconds;
    return recipe;
}

MediaFileRecipe RawSound(const char* format, const char* codec, double seconds, long bitRate = 128000)
{
    MediaFileRecipe recipe;
    recipe.Format = format;
    AudioTrack sound;
    sound.Codec = codec;
    sound.BitRate = bitRate;
    sound.Seconds = seconds;
    recipe.Audio = {sound};
    return recipe;
}

// MP3 without a header that counts its frames.
MediaFileRecipe RawMp3(long bitRate, double seconds)
{
    MediaFileRecipe recipe = RawSound("mp3", "libmp3lame", seconds, bitRate);
    recipe.MuxerOptions = {{"write_xing", "0"}};
    return recipe;
}

// The library's own duration of a file (seconds, 0 when unknown), when it is only a guess.
std::optional<double> LibrarysGuess(const std::string& path)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    InputContextPtr context(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0 || !DurationIsGuessed(*opened))
        return std::nullopt;
    return opened->duration == AV_NOPTS_VALUE ? 0.0 : opened->duration / 1e6;
}

// The seconds of the pictures and the sound the file decodes to, whichever is longer.
double DecodedSeconds(const std::string& path, const MediaFileRecipe& recipe)
{
    double seconds = 0;
    if (recipe.Video)
        seconds = static_cast<double>(test::DecodeVideoFile(path).size()) / av_q2d(recipe.Video->FrameRate);
    if (!recipe.Audio.empty())
        seconds = std::max(seconds, test::DecodedSoundSeconds(path));
    return seconds;
}

TEST_F(ProbeTest, AGuessedDurationIsTheLengthThePacketsSpan)
{
    MediaFileRecipe live;
    live.Video = VideoTrack{};
    live.Video->Seconds = 6;
    live.Audio = {AudioTrack{}};
    live.Audio[0].Seconds = 6;
    live.MuxerOptions = {{"live", "1"}};

    struct Case
    {
        const char* name;
        const char* file;
        MediaFileRecipe recipe;
        double tolerance; // seconds
    };
    const Case cases[] = {
        {"raw MPEG-1 video", "raw.m1v", test::MediaFixtures::RawVideoStreamRecipe(), 0.001},
        {"raw MPEG-2 video", "raw.m2v", RawVideo("mpeg2video", "mpeg2video", {25, 1}, 3.0), 0.001},
        {"raw H.264 video", "raw.h264", RawVideo("h264", "libx264", {30, 1}, 3.0), 0.001},
        {"ADTS AAC", "raw.aac", RawSound("adts", "aac", 3.0), 0.001},
        {"MP3 without a frame count", "raw.mp3", RawMp3(128000, 3.0), 0.001},
        {"Matroska written live, without a duration", "live.mkv", live, 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.file);
        test::WriteMediaFile(path, c.recipe);
        const double decoded = DecodedSeconds(path, c.recipe);
        ASSERT_TRUE(LibrarysGuess(path).has_value());

        MediaProbe probe;
        ASSERT_TRUE(probe.LoadFile(path)) << probe.LastError();
        EXPECT_NEAR(probe.GetFileStreamInfo().Duration / 1e6, decoded, c.tolerance);
        if (c.recipe.Video)
            EXPECT_NEAR(probe.GetVideoStreamInfo(-1).DurationUS / 1e6, decoded, c.tolerance);
        else
            EXPECT_NEAR(probe.GetAudioStreamInfo(-1).DurationUS / 1e6, decoded, c.tolerance);
    }
}

// MP3 frames of one bit rate followed by frames of a ten times higher one: the first frames' rate, on which
// the library's guess rests, puts the end far too late.
TEST_F(ProbeTest, AVariableBitRateThatMisleadsTheGuessIsMeasured)
{
    const std::string low = folder.File("low.mp3");
    const std::string high = folder.File("high.mp3");
    test::WriteMediaFile(low, RawMp3(32000, 6.0));
    MediaFileRecipe highRecipe = RawMp3(320000, 4.0);
    highRecipe.MuxerOptions.push_back({"id3v2_version", "0"});
    test::WriteMediaFile(high, highRecipe);
    const std::string path = folder.File("variable.mp3");
    {
        std::ofstream joined(path, std::ios::binary);
        joined << std::ifstream(low, std::ios::binary).rdbuf()
               << std::ifstream(high, std::ios::binary).rdbuf();
    }
    const double decoded = test::DecodedSoundSeconds(path);
    ASSERT_NEAR(decoded, 10.0, 0.1);
    const std::optional<double> guess = LibrarysGuess(path);
    ASSERT_TRUE(guess.has_value());
    EXPECT_GT(*guess, 2 * decoded);

    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(path)) << probe.LastError();
    EXPECT_NEAR(probe.GetFileStreamInfo().Duration / 1e6, decoded, 0.001);
}

} // namespace
} // namespace varno
