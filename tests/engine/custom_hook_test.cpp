// The per-frame hook on single pictures: where the bitmap goes back, and the pictures that switch the
// hook off because they cannot make the trip to the bitmap and back.
#include "engine/video/custom_hook_runner.h"
#include "media/av_handles.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace varno::test {
namespace {

// A flat picture: 60 in its first plane, 128 in the others; rows aligned to `align` bytes.
FramePtr Picture(int width, int height, AVPixelFormat format, int align = 4)
{
    FramePtr picture(av_frame_alloc());
    picture->format = format;
    picture->width = width;
    picture->height = height;
    EXPECT_GE(av_frame_get_buffer(picture.get(), align), 0);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    for (int plane = 0; plane < 4 && picture->data[plane] != nullptr; ++plane) {
        const int rows = plane == 0 ? height : AV_CEIL_RSHIFT(height, descriptor->log2_chroma_h);
        const std::uint8_t value = plane == 0 ? 60 : 128;
        std::fill_n(picture->data[plane], rows * picture->linesize[plane], value);
    }
    return picture;
}

class CustomHookTest : public ::testing::Test
{
protected:
    CustomHookRunner Hook(CustomHookHandler handler)
    {
        return CustomHookRunner(std::move(handler), [this](LogLevel level, const std::string& text) {
            log.emplace_back(level, text);
        });
    }

    // Paints pixel (1, 1) of the bitmap white and counts the calls.
    CustomHookHandler Painter()
    {
        return [this](EngineHookCall& call) {
            ++calls;
            std::fill_n(call.Picture->Row(1) + 3, 3, std::uint8_t{255});
        };
    }

    int calls = 0;
    std::vector<std::pair<LogLevel, std::string>> log;
};

TEST_F(CustomHookTest, TheBitmapGoesBackIntoPicturesOfEveryLayout)
{
    // Even sides with the bitmap's row size are drawn on directly; the others through a conversion.
    struct Case
    {
        int Width, Height, Align;
        AVPixelFormat Format;
    };
    const Case cases[] = {{8, 6, 4, AV_PIX_FMT_BGR24},
                          {7, 5, 4, AV_PIX_FMT_BGR24},
                          {8, 6, 32, AV_PIX_FMT_BGR24},
                          {16, 8, 32, AV_PIX_FMT_YUV420P}};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.Width) + "x" + std::to_string(test.Height));
        FramePtr picture = Picture(test.Width, test.Height, test.Format, test.Align);
        CustomHookRunner hook = Hook(Painter());
        hook.Run(*picture, 0, 1);
        const int bytesPerPixel = test.Format == AV_PIX_FMT_BGR24 ? 3 : 1;
        const std::uint8_t* painted = picture->data[0] + picture->linesize[0] + bytesPerPixel;
        const std::uint8_t* corner =
            picture->data[0] + (test.Height - 1) * picture->linesize[0] + (test.Width - 1) * bytesPerPixel;
        EXPECT_GT(painted[0], 200);
        EXPECT_NEAR(corner[0], 60, 2);
        EXPECT_EQ(calls, 1);
        calls = 0;
        EXPECT_TRUE(hook.On());
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(CustomHookTest, APictureThatCannotComeBackSwitchesTheHookOff)
{
    // The scaler reads paletted pictures but cannot write them.
    FramePtr picture = Picture(8, 6, AV_PIX_FMT_PAL8);
    CustomHookRunner hook = Hook(Painter());
    hook.Run(*picture, 0, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(hook.On());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(LogLevel::Error,
                                     std::string("Cannot initialize the fromRGB conversion context")));
    hook.Run(*picture, 40000, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(CustomHookTest, APictureThatCannotBecomeABitmapSwitchesTheHookOffUncalled)
{
    std::vector<std::uint8_t> surface(64);
    FramePtr picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_VAAPI;
    picture->width = 4;
    picture->height = 4;
    picture->data[0] = surface.data();
    picture->linesize[0] = 16;
    CustomHookRunner hook = Hook(Painter());
    hook.Run(*picture, 0, 1);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(hook.On());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              std::make_pair(LogLevel::Error, std::string("Cannot initialize the toRGB conversion context")));
}

TEST_F(CustomHookTest, AHandlerThatThrowsSomethingElseIsLoggedToo)
{
    FramePtr picture = Picture(8, 6, AV_PIX_FMT_YUV420P);
    CustomHookRunner hook = Hook([](EngineHookCall&) { throw 42; });
    hook.Run(*picture, 0, 1);
    EXPECT_TRUE(hook.On());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::make_pair(LogLevel::Error, std::string("Error occurs OnCustomHook: ")));
    EXPECT_EQ(picture->data[0][0], 60);
}

// The planar stage sees the picture's own planes first; when it finds the bitmap stage needless, the
// picture keeps exactly what it drew (no trip to a bitmap and back) and the bitmap handler is not called.
TEST_F(CustomHookTest, ThePlanarStageComesFirstAndMaySpareThePictureTheBitmapStage)
{
    for (const bool needsBitmap : {true, false}) {
        SCOPED_TRACE(needsBitmap);
        FramePtr picture = Picture(16, 8, AV_PIX_FMT_YUV420P);
        std::vector<EnginePlanarCall> planarCalls;
        CustomHookRunner hook(
            Painter(), [](LogLevel, const std::string&) {},
            [&](EnginePlanarCall& call) {
                planarCalls.push_back(call);
                call.Picture.Data[2][0] = 200;
                call.NeedsBitmap = needsBitmap;
            });
        hook.Run(*picture, 40000, 2);
        ASSERT_EQ(planarCalls.size(), 1u);
        const EnginePlanarCall& call = planarCalls[0];
        EXPECT_EQ(call.Picture.Data[0], picture->data[0]);
        EXPECT_EQ(call.Picture.Linesize[1], picture->linesize[1]);
        EXPECT_EQ(call.Picture.Format, AV_PIX_FMT_YUV420P);
        EXPECT_EQ(call.Picture.Width, 16);
        EXPECT_EQ(call.Picture.Height, 8);
        EXPECT_EQ(call.PTS, 40000);
        EXPECT_EQ(call.FrameNumber, 2);
        EXPECT_EQ(calls, needsBitmap ? 1 : 0);
        calls = 0;
        if (needsBitmap) {
            EXPECT_GT(picture->data[0][picture->linesize[0] + 1], 100); // the bitmap's white pixel
        } else {
            const FramePtr flat = Picture(16, 8, AV_PIX_FMT_YUV420P);
            flat->data[2][0] = 200;
            for (int plane = 0; plane < 3; ++plane) {
                const int bytes = (plane == 0 ? 8 : 4) * picture->linesize[plane];
                EXPECT_TRUE(std::equal(picture->data[plane], picture->data[plane] + bytes, flat->data[plane]))
                    << "plane " << plane;
            }
        }
    }
}

} // namespace
} // namespace varno::test
