// An output's filter chain on its own: the size it hands out, the pictures' times, and pictures that
// change their size or format on the way.
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/video/video_filter_graph.h"
#include "video_test_pictures.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

constexpr AVRational kTimeBase{1, 25};

PictureSource Source(int width, int height, AVPixelFormat format = AV_PIX_FMT_YUV420P)
{
    PictureSource source;
    source.Width = width;
    source.Height = height;
    source.PixelFormat = format;
    source.TimeBase = kTimeBase;
    return source;
}

// Crop 8 rows off the top, scale to 88 x 72, pad to 100 x 80 with the picture at (6, 4).
VideoChain Chain()
{
    VideoChain chain;
    chain.Bands.Top = 8;
    chain.Width = 88;
    chain.Height = 72;
    chain.PixelFormat = AV_PIX_FMT_YUV420P;
    chain.Text = "pad=100:80:6:4:black";
    return chain;
}

// The one picture the chain hands out for `picture`.
FramePtr Filtered(VideoFilterGraph& graph, const AVFrame& picture, std::int64_t time, std::int64_t& outTime)
{
    graph.Push(&picture, time);
    FramePtr filtered(av_frame_alloc());
    EXPECT_TRUE(graph.Pull(*filtered, -1, outTime));
    FramePtr more(av_frame_alloc());
    std::int64_t unused = 0;
    EXPECT_FALSE(graph.Pull(*more, -1, unused));
    return filtered;
}

TEST(VideoFilterGraphTest, PicturesOfAnySizeOrFormatLeaveAtTheChainsSizeWithTheirTimes)
{
    VideoFilterGraph graph(Source(176, 144), Chain());
    EXPECT_EQ(graph.Width(), 100);
    EXPECT_EQ(graph.Height(), 80);
    struct Case
    {
        int Width, Height, Band;
        AVPixelFormat Format;
    };
    // The crop band keeps its share of the picture's height when the size changes.
    const Case cases[] = {{176, 144, 8, AV_PIX_FMT_YUV420P},
                          {352, 288, 16, AV_PIX_FMT_YUV420P},
                          {352, 288, 16, AV_PIX_FMT_YUV444P},
                          {176, 144, 8, AV_PIX_FMT_YUV420P}};
    std::int64_t time = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.Width) + " " + std::to_string(test.Format));
        const FramePtr picture =
            GradientPicture(test.Width, test.Height, test.Format, 0, {test.Band, 0, 0, 0});
        std::int64_t outTime = -2;
        const FramePtr filtered = Filtered(graph, *picture, time, outTime);
        EXPECT_EQ(outTime, time);
        EXPECT_EQ(filtered->width, 100);
        EXPECT_EQ(filtered->height, 80);
        EXPECT_EQ(filtered->format, AV_PIX_FMT_YUV420P);
        EXPECT_NEAR(RowLuma(*filtered, 0), kDarkLuma, 1);
        EXPECT_NEAR(ColumnLuma(*filtered, 2), kDarkLuma, 1);
        // The first row of the picture itself shows no band: the crop took it.
        EXPECT_GT(RowLuma(*filtered, 5), 90);
        time += 40000;
    }
    graph.Push(nullptr, time);
    FramePtr none(av_frame_alloc());
    std::int64_t unused = 0;
    EXPECT_FALSE(graph.Pull(*none, -1, unused));
}

TEST(VideoFilterGraphTest, APictureWithoutTimeTakesTheOneItCameWith)
{
    VideoChain chain = Chain();
    chain.Bands = {};
    chain.Text.clear();
    VideoFilterGraph graph(Source(88, 72), chain);
    const FramePtr picture = GradientPicture(88, 72, AV_PIX_FMT_YUV420P, 0);
    graph.Push(picture.get(), AV_NOPTS_VALUE);
    FramePtr filtered(av_frame_alloc());
    std::int64_t time = 0;
    ASSERT_TRUE(graph.Pull(*filtered, 123456, time));
    EXPECT_EQ(time, 123456);
}

TEST(VideoFilterGraphTest, AChainThatCannotBeBuiltNamesTheReason)
{
    VideoChain chain = Chain();
    chain.Text = "pad=10:10";
    try {
        VideoFilterGraph graph(Source(176, 144), chain);
        FAIL() << "built";
    } catch (const FFmpegException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Error opening filters: Invalid data found when processing input");
    }
}

} // namespace
} // namespace varno::test
