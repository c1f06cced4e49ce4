// The texts and figures of the video encoders' statistics: the statistics file's line, the report's
// quantiser histogram and PSNR pieces, and the figures read from an encoder's packet.
#include "engine/video/coded_picture.h"
#include "engine/video/psnr.h"
#include "engine/video/qp_histogram.h"
#include "engine/video/video_stats_file.h"

#include <cmath>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
}

namespace varno {
namespace {

TEST(VideoFiguresTest, TheStatisticsLineHasEveryFieldInItsPlace)
{
    VideoStatsLine line;
    line.Frame = 3;
    line.Quality = 2.5f * FF_QP2LAMBDA;
    line.FrameBytes = 1000;
    line.VideoBytes = 10240;
    line.TimeBase = {1, 25};
    line.PictureType = 'P';
    EXPECT_EQ(VideoStatsText(line), "frame=     3 q= 2.5 f_size=   1000 s_size=       10kB time= 0.120 "
                                    "br=   200.0kbits/s avg_br=   682.7kbits/s type= P\n");
    line.WithPsnr = true;
    line.LumaPsnr = 38.256;
    EXPECT_EQ(VideoStatsText(line),
              "frame=     3 q= 2.5 PSNR=  38.26 f_size=   1000 s_size=       10kB time= 0.120 "
              "br=   200.0kbits/s avg_br=   682.7kbits/s type= P\n");
    // The time is at least 0.01 s, also before the first picture's time has passed.
    line.Frame = 0;
    line.WithPsnr = false;
    EXPECT_EQ(VideoStatsText(line), "frame=     0 q= 2.5 f_size=   1000 s_size=       10kB time= 0.010 "
                                    "br=   200.0kbits/s avg_br=  8192.0kbits/s type= P\n");
}

TEST(VideoFiguresTest, TheHistogramShowsLogarithmicCountsOfTheFirst32Quantisers)
{
    QuantiserHistogram histogram{};
    std::string text;
    for (int report = 0; report < 3; ++report)
        text = CountQuantiser(histogram, 4.4f);
    EXPECT_EQ(text, "00002000000000000000000000000000");
    text = CountQuantiser(histogram, 31.0f);
    EXPECT_EQ(text, "00002000000000000000000000000001");
    // Quantisers beyond the digits are counted, outside 0..51 not at all.
    for (const float quality : {40.0f, 52.0f, -1.0f})
        EXPECT_EQ(CountQuantiser(histogram, quality), "00002000000000000000000000000001");
    EXPECT_EQ(histogram[40], 1);
    // From 65,535 counts on a quantiser takes two digits.
    histogram[0] = 65534;
    EXPECT_EQ(CountQuantiser(histogram, 0.0f).substr(0, 3), "100");
}

TEST(VideoFiguresTest, PsnrComesFromTheSquaredErrorsOfEachPlaneAndOfAll)
{
    CodedPictureInfo coded;
    coded.ErrorCount = 3;
    coded.Errors = {6502500, 0, 650250, 0}; // Y: a mean squared error of a hundredth of 255²
    PlaneErrors errors;
    errors.Add(coded, PlaneSamples(100, 100, AV_PIX_FMT_YUV420P));
    EXPECT_DOUBLE_EQ(errors.Samples[1], 2500);
    EXPECT_NEAR(Psnr(errors.Error[0], errors.Samples[0]), 10 * std::log10(255.0 * 255.0 / 650.25), 1e-9);
    EXPECT_EQ(PsnrText(errors), "PSNR=Y:20.00 U:inf V:23.98 *:21.35 ");
}

TEST(VideoFiguresTest, ThePacketsQualityFiguresAreReadWithTheirErrors)
{
    AVPacket* packet = av_packet_alloc();
    EXPECT_FALSE(CodedPicture(*packet).Known);
    std::uint8_t* stats = av_packet_new_side_data(packet, AV_PKT_DATA_QUALITY_STATS, 8 + 3 * 8);
    ASSERT_NE(stats, nullptr);
    AV_WL32(stats, 5 * FF_QP2LAMBDA);
    stats[4] = AV_PICTURE_TYPE_B;
    stats[5] = 3;
    for (int plane = 0; plane < 3; ++plane)
        AV_WL64(stats + 8 + 8 * plane, 1000u * (plane + 1));
    const CodedPictureInfo coded = CodedPicture(*packet);
    EXPECT_TRUE(coded.Known);
    EXPECT_FLOAT_EQ(coded.Quality, 5 * FF_QP2LAMBDA);
    EXPECT_EQ(coded.Type, AV_PICTURE_TYPE_B);
    EXPECT_EQ(coded.ErrorCount, 3);
    EXPECT_EQ(coded.Errors[2], 3000u);
    // A count beyond the bytes that came is cut to them.
    stats[5] = 9;
    EXPECT_EQ(CodedPicture(*packet).ErrorCount, 3);
    av_packet_free(&packet);
}

} // namespace
} // namespace varno
