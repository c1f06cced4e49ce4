// The audio path from decoded blocks to written packets: conversion of channels, rate and sample
// format, framing to the encoder's frame size, timestamps, totals, the end of stream and its failures.
#include "audio_test_support.h"
#include "engine/transcode/ffmpeg_exception.h"

#include <cmath>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// Feeds `seconds` of a 1 kHz sine in blocks of `blockSize`, each at the time its first sample has.
void FeedSine(AudioPath& path, AVSampleFormat format, int rate, int channels, double seconds,
              int blockSize = 1024)
{
    const auto total = static_cast<std::int64_t>(seconds * rate);
    for (std::int64_t first = 0; first < total; first += blockSize) {
        const int count = static_cast<int>(std::min<std::int64_t>(blockSize, total - first));
        FramePtr block = SineBlock(format, rate, channels, count, first);
        bool atStart = first == 0;
        path.EncodeBlock(*block, double(first) / rate, atStart);
    }
}

struct ConversionCase
{
    std::string Name;
    AVSampleFormat InputFormat;
    int InputRate;
    int InputChannels;
    OutputRecipe Output;
    double Gain = 1; // mono spread over two channels is mixed at equal power
};

TEST(AudioPathConversion, DeliversTheToneAtTheEncodersRateChannelsAndFormat)
{
    const ConversionCase cases[] = {
        {"48 kHz stereo to 44.1 kHz mono PCM", AV_SAMPLE_FMT_S16, 48000, 2, {"pcm_s16le", 44100, 1}},
        {"48 kHz stereo to 44.1 kHz mono MP2", AV_SAMPLE_FMT_S16, 48000, 2, {"mp2", 44100, 1}},
        {"16-bit to planar float AAC at equal rates", AV_SAMPLE_FMT_S16, 48000, 2, {"aac", 48000, 2}},
        {"planar float 44.1 kHz to 16-bit planar MP3 at 22.05 kHz",
         AV_SAMPLE_FMT_FLTP,
         44100,
         2,
         {"libmp3lame", 22050, 2, AV_SAMPLE_FMT_S16P}},
        {"8-bit mono 22.05 kHz to 16-bit stereo 44.1 kHz",
         AV_SAMPLE_FMT_U8,
         22050,
         1,
         {"pcm_s16le", 44100, 2},
         1 / std::sqrt(2)},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        AudioOutput output(c.Output);
        auto path = output.Path();
        FeedSine(*path, c.InputFormat, c.InputRate, c.InputChannels, 1.0);
        path->Flush();

        const auto decoded = output.Decoded();
        ASSERT_EQ(decoded.size(), std::size_t(c.Output.Channels));
        for (const auto& channel : decoded) {
            // One second of sound; lossy codecs add their delay and a padded last frame.
            EXPECT_GE(channel.size(), std::size_t(c.Output.Rate - 2));
            EXPECT_LE(channel.size(), std::size_t(c.Output.Rate + 4000));
            EXPECT_NEAR(Frequency(channel, c.Output.Rate), 1000, 5);
            EXPECT_NEAR(RootMeanSquare(channel, 4000), c.Gain * 0.5 / std::sqrt(2), 0.02);
        }
    }
}

TEST(AudioPathConversion, ChangesOnlyTheSampleFormatWhenRateAndChannelsAgree)
{
    struct FormatCase
    {
        AVSampleFormat Input;
        std::string Codec;
    };
    const FormatCase cases[] = {{AV_SAMPLE_FMT_S16, "pcm_f32le"},
                                {AV_SAMPLE_FMT_S16P, "pcm_s16le"},
                                {AV_SAMPLE_FMT_FLTP, "pcm_s16le"},
                                {AV_SAMPLE_FMT_S32, "pcm_f64le"},
                                {AV_SAMPLE_FMT_U8, "pcm_s16le"}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(av_get_sample_fmt_name(c.Input)) + " to " + c.Codec);
        AudioOutput output({c.Codec, 48000, 2});
        auto path = output.Path();
        FramePtr block = SineBlock(c.Input, 48000, 2, 4800);
        bool atStart = true;
        path->EncodeBlock(*block, 0, atStart);
        path->Flush();

        // No resampling filter: the same number of samples, each the input's value in the new format.
        const auto decoded = output.Decoded();
        const double step = 1 / FullScale(output.Encoder()->sample_fmt);
        const double inputStep = 1 / FullScale(c.Input);
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(decoded[channel].size(), 4800u);
            for (int i = 0; i < 4800; ++i) {
                ASSERT_NEAR(decoded[channel][i], RawSample(*block, channel, i) / FullScale(c.Input),
                            std::max(step, inputStep) / 2 + 1e-9)
                    << "sample " << i;
            }
        }
    }
}

TEST(AudioPathConversion, FollowsASourceWhoseFormatChangesBetweenBlocks)
{
    AudioOutput output({"pcm_s16le", 48000, 2});
    auto path = output.Path();
    bool atStart = true;
    FramePtr first = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 480);
    FramePtr second = SineBlock(AV_SAMPLE_FMT_FLTP, 48000, 2, 480, 480);
    FramePtr third = SineBlock(AV_SAMPLE_FMT_S16, 48000, 1, 480, 960);
    path->EncodeBlock(*first, 0, atStart);
    path->EncodeBlock(*second, 0.01, atStart);
    path->EncodeBlock(*third, 0.02, atStart);
    path->Flush();

    const auto decoded = output.Decoded();
    ASSERT_GE(decoded[0].size(), 1430u);
    for (int i = 0; i < 960; ++i)
        ASSERT_NEAR(decoded[1][i], 0.5 * std::sin(2 * M_PI * 1000 * i / 48000), 1.0 / 32768)
            << "sample " << i;
    // The mono block on both sides, mixed at equal power.
    EXPECT_NEAR(RootMeanSquare(decoded[1], 1000), 0.5 / 2, 0.02);
}

struct FramingCase
{
    std::string Codec;
    int FrameSize;
    int PacketsBeforeFlush;
    int PacketsAfterFlush;
};

TEST(AudioPathFraming, EncodesWholeFramesAsTheyFillAndTheTailAtTheEnd)
{
    // 5 blocks of 1000 samples: 4 whole frames of 1152, and 392 samples left for the end.
    const FramingCase cases[] = {{"mp2", 1152, 4, 5}, {"pcm_s16le", 0, 5, 5}};
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.Codec);
        AudioOutput output({c.Codec, 44100, 2});
        auto path = output.Path();
        FeedSine(*path, AV_SAMPLE_FMT_S16, 44100, 2, 5000.0 / 44100, 1000);
        EXPECT_EQ(output.Packets().size(), std::size_t(c.PacketsBeforeFlush));
        path->Flush();
        path->Flush();

        const auto& packets = output.Packets();
        ASSERT_EQ(packets.size(), std::size_t(c.PacketsAfterFlush));
        const std::int64_t step = c.FrameSize > 0 ? c.FrameSize : 1000;
        std::int64_t bytes = 0;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i]->pts - packets[0]->pts, std::int64_t(i) * step) << "packet " << i;
            EXPECT_EQ(packets[i]->stream_index, output.Stream()->index);
            EXPECT_TRUE(packets[i]->flags & AV_PKT_FLAG_KEY);
            bytes += packets[i]->size;
        }
        EXPECT_EQ(output.Totals().AudioBytes, bytes);
        // The tail is padded with silence to a whole frame where the codec needs one.
        const auto decoded = output.Decoded();
        EXPECT_EQ(decoded[0].size(), std::size_t(c.FrameSize > 0 ? 5 * c.FrameSize : 5000));
    }
}

TEST(AudioPathFraming, FlushBringsOutWhatTheResamplerAndTheEncoderHeldBack)
{
    AudioOutput output({"pcm_s16le", 44100, 1});
    auto path = output.Path();
    FeedSine(*path, AV_SAMPLE_FMT_S16, 48000, 2, 0.5);
    const std::size_t beforeFlush = output.Decoded()[0].size();
    path->Flush();

    const std::size_t all = output.Decoded()[0].size();
    EXPECT_GT(all, beforeFlush);
    EXPECT_NEAR(double(all), 22050, 2);
}

TEST(AudioPathFraming, FillUntilEndsTheSoundWithSilenceAtThatTime)
{
    struct Case
    {
        const char* name;
        double fed;    // seconds of tone before
        double until;  // FillUntil's time
        double length; // seconds of sound written
    };
    const Case cases[] = {
        {"half a second filled to one", 0.5, 1.0, 1.0},
        {"a time already passed adds nothing", 0.5, 0.25, 0.5},
        {"without a block there is no form for the silence", 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioOutput output({"pcm_s16le", 44100, 1});
        auto path = output.Path();
        FeedSine(*path, AV_SAMPLE_FMT_S16, 48000, 2, c.fed);
        path->FillUntil(c.until);
        path->Flush();

        const auto decoded = output.Decoded();
        const std::size_t samples = decoded.empty() ? 0 : decoded[0].size();
        EXPECT_NEAR(double(samples), c.length * 44100, 2);
        if (c.until > c.fed && c.fed > 0) {
            const std::vector<double> tail(decoded[0].end() - 4410, decoded[0].end());
            EXPECT_NEAR(RootMeanSquare(tail, 0), 0, 0.001);
        }
    }
}

TEST(AudioPathTimestamps, WithoutSyncPacketsTakeTheBlocksTimesInTheStreamsTimeBase)
{
    AudioOutput output({"pcm_s16le", 48000, 2, AV_SAMPLE_FMT_NONE, {1, 90000}});
    auto path = output.Path();
    // Four blocks of 1024 samples from 1 s on; the third claims the second's time again, the fourth
    // jumps ahead.
    const double times[] = {1.0, 1.0 + 1024 / 48000.0, 1.0 + 1024 / 48000.0, 2.0};
    for (int i = 0; i < 4; ++i) {
        FramePtr block = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024, 1024 * i);
        bool atStart = i == 0;
        path->EncodeBlock(*block, times[i], atStart);
        EXPECT_EQ(atStart, i == 0); // only synchronisation clears it
    }

    const auto& packets = output.Packets();
    ASSERT_EQ(packets.size(), 4u);
    // 1024 samples at 48 kHz last 1920 ticks of 1/90000 s; the repeated time never steps back.
    const std::int64_t expected[] = {90000, 91920, 93840, 180000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(packets[i]->pts, expected[i]) << "packet " << i;
        EXPECT_EQ(packets[i]->dts, expected[i]) << "packet " << i;
    }
}

// The text of the engine's exception `action` throws, "" when it throws none.
template <typename Action>
std::string FailureText(Action action)
{
    try {
        action();
    } catch (const FFmpegException& error) {
        return error.what();
    }
    return "";
}

TEST(AudioPathFailures, ReportsTheEncodersRefusalAndOversizedBlocks)
{
    AudioOutput output({"pcm_s16le", 48000, 2});
    auto path = output.Path();
    bool atStart = true;
    FramePtr block = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024);
    path->Flush();
    EXPECT_EQ(FailureText([&] { path->EncodeBlock(*block, 0, atStart); }), "Audio encoding failed");

    // The converted size is checked before any sample is read.
    AudioOutput wide({"pcm_s16le", 96000, 2});
    auto widePath = wide.Path();
    FramePtr small = SineBlock(AV_SAMPLE_FMT_S16, 8000, 1, 16);
    small->nb_samples = 200000000;
    EXPECT_EQ(FailureText([&] { widePath->EncodeBlock(*small, 0, atStart); }),
              "Buffer sizes too large in do_audio_out");
    small->nb_samples = 16;
}

TEST(AudioPathFailures, NamesTheConversionTheLibraryCannotBuild)
{
    // More channels than the resampler handles.
    FramePtr crowded = SineBlock(AV_SAMPLE_FMT_S16, 48000, 65, 16);
    bool atStart = true;
    AudioOutput stereo({"pcm_s16le", 48000, 2});
    EXPECT_EQ(FailureText([&] { stereo.Path()->EncodeBlock(*crowded, 0, atStart); }),
              "Can not resample 65 channels @ 48000 Hz to 2 channels @ 48000 Hz");
    AudioOutput wide({"pcm_f32le", 48000, 65});
    EXPECT_EQ(FailureText([&] { wide.Path()->EncodeBlock(*crowded, 0, atStart); }),
              "Cannot convert s16 sample format to flt sample format");
}

} // namespace
} // namespace varno::test
