// Every video encoder the profiles use opens at the rate chosen for a source's "as source" rate, and that
// rate stays as near the source's as the encoder allows.
#include "engine/transcode/encoder_frame_rate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

// A source's base rate and average rate, as its container tells them.
struct SourceRate
{
    // The label shown by SCOPED_TRACE when a rate fails.
    const char* Name;
    AVRational Base;
    AVRational Average;
};

// Includes a base that is only a time step (90000/1 with an average of 30), a long fraction near
// 30 (1800000/59999 ≈ 30.0005) and an AVI rate of 10000000/53376 ≈ 187.35.
const SourceRate kSourceRates[] = {
    {"7.5", {15, 2}, {15, 2}},
    {"23.976", {24000, 1001}, {24000, 1001}},
    {"29.97", {30000, 1001}, {30000, 1001}},
    {"30 variable, told as its time base", {90000, 1}, {30, 1}},
    {"30 variable, told as a long fraction", {1800000, 59999}, {1800000, 59999}},
    {"59.94", {60000, 1001}, {60000, 1001}},
    {"120", {120, 1}, {120, 1}},
    {"187.35 in an AVI", {10000000, 53376}, {10000000, 53376}},
    {"1000", {1000, 1}, {1000, 1}},
};

struct EncoderCase
{
    const char* Encoder;
    const char* Format; // the container the profiles put it in
    int Width;
    int Height;
};

// Each encoder is paired with a container because the chosen rate can depend on both, as the two
// flv rows show.
const EncoderCase kEncoders[] = {
    {"mpeg4", "avi", 352, 288},      {"libx264", "mp4", 352, 288}, {"msmpeg4", "avi", 352, 288},
    {"msmpeg4v2", "avi", 352, 288},  {"wmv1", "asf", 352, 288},    {"wmv2", "asf", 352, 288},
    {"h263", "3gp", 352, 288},       {"flv", "flv", 352, 288},     {"flv", "swf", 352, 288},
    {"svq1", "mov", 352, 288},       {"mjpeg", "avi", 352, 288},   {"mpeg1video", "mpeg", 352, 288},
    {"mpeg2video", "vob", 720, 576}, {"dvvideo", "dv", 720, 480},
};

class EncoderRate : public ::testing::TestWithParam<EncoderCase>
{
};

TEST_P(EncoderRate, OpensAtTheNearestRateItTakes)
{
    av_log_set_level(AV_LOG_QUIET);
    const EncoderCase& encoderCase = GetParam();
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderCase.Encoder);
    ASSERT_NE(codec, nullptr);
    const AVOutputFormat* format = av_guess_format(encoderCase.Format, nullptr, nullptr);
    ASSERT_NE(format, nullptr);
    for (const SourceRate& source : kSourceRates) {
        SCOPED_TRACE(source.Name);
        // The source's rate is chosen first, and then EncoderFrameRate adjusts it for this encoder
        // and container. False means the rate is not forced; the last test shows a forced 15/1
        // kept as it is.
        const AVRational sourceRate = SourceFrameRate(source.Base, source.Average);
        const AVRational rate = EncoderFrameRate(codec, format, sourceRate, false);
        AVCodecContext* encoder = avcodec_alloc_context3(codec);
        encoder->width = encoderCase.Width;
        encoder->height = encoderCase.Height;
        // The encoder's first listed pixel format, or YUV 4:2:0 when it lists none.
        encoder->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        encoder->framerate = rate;
        // One time-base tick per frame: 30000/1001 gives 1001/30000.
        encoder->time_base = av_inv_q(rate);
        encoder->bit_rate = 800000;
        // Opening is the real check; a refusal prints the rate that was chosen.
        EXPECT_GE(avcodec_open2(encoder, codec, nullptr), 0) << rate.num << "/" << rate.den;
        avcodec_free_context(&encoder);

        const double wanted = av_q2d(sourceRate);
        // An encoder with a rate list must get exactly one of its entries; the list ends at an
        // entry with a zero numerator.
        if (codec->supported_framerates) {
            // One of the rates the encoder lists; which one is the library's nearest.
            bool listed = false;
            for (const AVRational* listedRate = codec->supported_framerates; listedRate->num; ++listedRate)
                listed = listed || av_cmp_q(*listedRate, rate) == 0;
            EXPECT_TRUE(listed) << rate.num << "/" << rate.den;
        } else if (std::string(encoderCase.Format) == "swf" && wanted > 255) {
            EXPECT_EQ(av_cmp_q(rate, AVRational{255, 1}), 0) << "a Flash movie stores its rate in 8.8 bits";
        } else {
            // Everywhere else the rate must be within 1 part in 10000 of the source, about ±0.003
            // for 29.97.
            EXPECT_NEAR(av_q2d(rate), wanted, wanted * 1e-4) << rate.num << "/" << rate.den;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CatalogEncoders, EncoderRate, ::testing::ValuesIn(kEncoders),
                         [](const ::testing::TestParamInfo<EncoderCase>& tested) {
                             return std::string(tested.param.Encoder) + "_in_" + tested.param.Format;
                         });

// A forced rate comes back unchanged, and with no codec an invalid 0/0 falls back to 25/1. 60/2 is
// compared by value, so only 30 is checked.
TEST(EncoderRate, KeepsAForcedRateAndReplacesAnInvalidOne)
{
    const AVCodec* mpeg1 = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    EXPECT_EQ(av_cmp_q(EncoderFrameRate(mpeg1, nullptr, {15, 1}, true), AVRational{15, 1}), 0);
    EXPECT_EQ(av_cmp_q(EncoderFrameRate(nullptr, nullptr, {0, 0}, false), AVRational{25, 1}), 0);
    EXPECT_EQ(av_cmp_q(EncoderFrameRate(nullptr, nullptr, {60, 2}, false), AVRational{30, 1}), 0);
}

TEST(SourceRate, TakesTheAverageWhereTheBaseRateIsOnlyATimeStep)
{
    struct Case
    {
        AVRational Base, Average, Expected;
    };
    // Traced: 90000/1 against 30/1 takes the average, while 30000/1001 against 24000/1001 and 50
    // against 25 keep the base. A zero on either side takes the other rate.
    const Case cases[] = {
        {{90000, 1}, {30, 1}, {30, 1}},                // a phone's variable rate
        {{30000, 1001}, {24000, 1001}, {30000, 1001}}, // pulled-down film keeps its base rate
        {{50, 1}, {25, 1}, {50, 1}},                   // fields of interlaced pictures
        {{0, 1}, {25, 1}, {25, 1}},                    // no base rate told
        {{25, 1}, {0, 0}, {25, 1}},                    // no average told
    };
    for (const Case& rates : cases) {
        const AVRational taken = SourceFrameRate(rates.Base, rates.Average);
        // The failure names the base rate, which tells the rows apart.
        EXPECT_EQ(av_cmp_q(taken, rates.Expected), 0) << rates.Base.num << "/" << rates.Base.den;
    }
}

} // namespace
} // namespace varno::test
