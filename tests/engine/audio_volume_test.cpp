// The volume rule on decoded blocks of every common sample format: 16-bit samples follow
// (s * volume + 128) >> 8 exactly with clamping; other formats get the same gain, clipped at full scale.
#include "audio_test_support.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

// One table row; volume 256 is unity gain, so 1000 at 256 stays 1000.
struct VolumeCase
{
    AVSampleFormat Format;
    double Sample; // in the format's own units; unsigned 8-bit relative to 128
    int Volume;
    double Expected;
};

std::string Describe(const VolumeCase& c)
{
    return std::string(av_get_sample_fmt_name(c.Format)) + " " + std::to_string(c.Sample) + " at volume " +
           std::to_string(c.Volume);
}

// Overwrites every sample of channels 0 and 1 with `value`, so each sample read back after scaling
// must equal the row's expected value.
FramePtr FilledBlock(AVSampleFormat format, double value)
{
    FramePtr block = SineBlock(format, 48000, 2, 5, 0, 0, 0);
    for (int channel = 0; channel < 2; ++channel) {
        for (int i = 0; i < block->nb_samples; ++i)
            SetRawSample(*block, channel, i, value);
    }
    return block;
}

TEST(AudioVolume, ScalesEverySampleOfEveryChannelByTheFormatsRule)
{
    // Traced through the 16-bit rule: 3 at 128 gives (384 + 128) >> 8 = 2, and −3 gives (−384 +
    // 128) >> 8 = −1 because the shift rounds down. 101 at 300 gives 30428 >> 8 = 118, −7 at 384
    // gives −2560 >> 8 = −10, and 20000 at 512 gives 40000, clamped to 32767. Other formats scale
    // by volume / 256: unsigned 8-bit 72 doubles to 144 and clips to 127, and double 0.3 at 128
    // halves to 0.15.
    const VolumeCase cases[] = {
        {AV_SAMPLE_FMT_S16, 1000, 256, 1000},
        {AV_SAMPLE_FMT_S16, 1000, 512, 2000},
        {AV_SAMPLE_FMT_S16, 20000, 512, 32767},
        {AV_SAMPLE_FMT_S16, -20000, 512, -32768},
        {AV_SAMPLE_FMT_S16, 1234, 0, 0},
        {AV_SAMPLE_FMT_S16, -1234, 0, 0},
        {AV_SAMPLE_FMT_S16, 3, 128, 2},
        {AV_SAMPLE_FMT_S16, -3, 128, -1},
        {AV_SAMPLE_FMT_S16, 101, 300, 118},
        {AV_SAMPLE_FMT_S16P, 20000, 512, 32767},
        {AV_SAMPLE_FMT_S16P, -7, 384, -10},
        {AV_SAMPLE_FMT_S32, 1 << 20, 512, 1 << 21},
        {AV_SAMPLE_FMT_S32, 1 << 30, 512, 2147483647},
        {AV_SAMPLE_FMT_S32P, -(1 << 30), 1024, -2147483648.0},
        {AV_SAMPLE_FMT_U8, 50, 512, 100},
        {AV_SAMPLE_FMT_U8, 72, 512, 127},
        {AV_SAMPLE_FMT_U8, -100, 512, -128},
        {AV_SAMPLE_FMT_U8, 90, 0, 0},
        {AV_SAMPLE_FMT_FLT, 0.25, 512, 0.5},
        {AV_SAMPLE_FMT_FLT, 0.75, 512, 1},
        {AV_SAMPLE_FMT_FLTP, -0.75, 512, -1},
        {AV_SAMPLE_FMT_FLTP, 0.5, 0, 0},
        {AV_SAMPLE_FMT_DBL, 0.3, 128, 0.15},
        {AV_SAMPLE_FMT_DBLP, -0.6, 512, -1},
    };
    for (const VolumeCase& c : cases) {
        FramePtr block = FilledBlock(c.Format, c.Sample);
        ScaleVolume(*block, c.Volume);
        for (int channel = 0; channel < 2; ++channel) {
            for (int i = 0; i < block->nb_samples; ++i)
                ASSERT_FLOAT_EQ(RawSample(*block, channel, i), c.Expected) << Describe(c);
        }
    }
}

TEST(AudioVolume, LeavesABlockSharedWithAnotherHolderUntouched)
{
    FramePtr block = FilledBlock(AV_SAMPLE_FMT_S16, 1000);
    FramePtr other(av_frame_alloc());
    ASSERT_GE(av_frame_ref(other.get(), block.get()), 0);

    // `other` shares the buffers through av_frame_ref. The 1000 it still reads shows that scaling
    // wrote into a separate copy for `block` and not into the shared data.
    ScaleVolume(*block, 512);

    EXPECT_EQ(RawSample(*block, 0, 0), 2000);
    EXPECT_EQ(RawSample(*other, 0, 0), 1000);
}

} // namespace
} // namespace varno::test
