/*
 * Tests turning decoded picture planes into a BGR bitmap whose rows are padded to four bytes. A
 * BGR24 picture whose rows already match the bitmap's is used where it lies, with no buffer and no
 * scaler. Other row sizes, odd sides and other formats go through the scaler into the converter's
 * buffer, which is kept and not shrunk for a smaller picture. Also covers refusing unusable
 * formats and sizes, and a reset that frees the converter's state.
 */
#include "fixtures/media_fixtures.h"
#include "media/bitmap_converter.h"

#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace varno {
namespace {

// Owns an AVFrame with a buffer of its own, each row aligned to align bytes; a failed allocation
// fails the test without stopping it.
struct Frame
{
    Frame(AVPixelFormat format, int width, int height, int align = 32)
    {
        frame = av_frame_alloc();
        frame->format = format;
        frame->width = width;
        frame->height = height;
        EXPECT_GE(av_frame_get_buffer(frame, align), 0);
    }
    ~Frame() { av_frame_free(&frame); }
    AVFrame* frame;
};

// ConvertToBitmap takes the height before the width.
bool Convert(BitmapConverter& converter, const Frame& picture)
{
    return ConvertToBitmap(converter, picture.frame->data, picture.frame->linesize,
                           static_cast<AVPixelFormat>(picture.frame->format), picture.frame->height,
                           picture.frame->width);
}

// Fills a BGR24 picture with a colour per pixel that encodes its place.
void FillBgr(const Frame& picture)
{
    // Blue holds x and green holds y, each wrapping at 256, and red is always 200, so every
    // sampled pixel can be checked against its place.
    for (int y = 0; y < picture.frame->height; ++y) {
        std::uint8_t* row = picture.frame->data[0] + y * picture.frame->linesize[0];
        for (int x = 0; x < picture.frame->width; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(x);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y);
            row[x * 3 + 2] = 200;
        }
    }
}

void ExpectBitmapHoldsThePlaces(const Bitmap& bitmap)
{
    // Corners, second rows and columns and the middle are enough to show a shifted, cut or
    // upside-down row.
    for (int y : {0, 1, bitmap.Height() / 2, bitmap.Height() - 1}) {
        for (int x : {0, 1, bitmap.Width() / 2, bitmap.Width() - 1}) {
            const std::uint8_t* pixel = bitmap.Row(y) + x * 3;
            EXPECT_EQ(pixel[0], static_cast<std::uint8_t>(x)) << x << "," << y;
            EXPECT_EQ(pixel[1], static_cast<std::uint8_t>(y)) << x << "," << y;
            EXPECT_EQ(pixel[2], 200) << x << "," << y;
        }
    }
}

TEST(BitmapConverter, APictureInTheBitmapsOwnLayoutIsCopiedAsItIs)
{
    // 320 pixels of 3 bytes are 960 bytes, a multiple of 4, so the rows line up with the bitmap's.
    Frame picture(AV_PIX_FMT_BGR24, 320, 240, 4);
    // With an alignment of 4 the stride is exactly 3 × 320 bytes, with no padding.
    ASSERT_EQ(picture.frame->linesize[0], 960);
    FillBgr(picture);
    BitmapConverter converter;
    ASSERT_TRUE(Convert(converter, picture));
    // Pointing at the frame's own data shows that the picture was not copied.
    EXPECT_EQ(converter.CurrentData, picture.frame->data);
    EXPECT_EQ(converter.Buffer, nullptr);
    EXPECT_EQ(converter.ToRGB, nullptr);
    ASSERT_EQ(converter.Bitmap->Width(), 320);
    ASSERT_EQ(converter.Bitmap->Height(), 240);
    ExpectBitmapHoldsThePlaces(*converter.Bitmap);
}

TEST(BitmapConverter, OddSidesAndOtherRowSizesAreConvertedEvenInTheSameFormat)
{
    struct Case
    {
        int width, height, linesize;
    };
    for (const Case& c : {Case{321, 240, 963}, Case{320, 241, 960}, Case{320, 240, 1024}}) {
        // The frame's buffer is dropped and replaced by a vector, so the stride can be any value.
        // Here 963 is 321 × 3 and not a multiple of 4, and 1024 leaves spare bytes at each row's
        // end.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.linesize) * c.height);
        Frame picture(AV_PIX_FMT_BGR24, 2, 2);
        // Unref also clears the format and the sides, so they are set again below.
        av_frame_unref(picture.frame);
        picture.frame->format = AV_PIX_FMT_BGR24;
        picture.frame->width = c.width;
        picture.frame->height = c.height;
        picture.frame->data[0] = pixels.data();
        picture.frame->linesize[0] = c.linesize;
        FillBgr(picture);
        BitmapConverter converter;
        ASSERT_TRUE(Convert(converter, picture)) << c.width << "x" << c.height;
        // Even in BGR24 these pictures go through the scaler, and what is shown is the converter's
        // PictureData.
        EXPECT_EQ(converter.CurrentData, converter.PictureData);
        EXPECT_NE(converter.ToRGB, nullptr);
        // A row of 321 × 3 = 963 bytes rounds up to 964; 960 stays 960.
        EXPECT_EQ(converter.Bitmap->Stride(), (c.width * 3 + 3) / 4 * 4);
        ExpectBitmapHoldsThePlaces(*converter.Bitmap);
    }
}

TEST(BitmapConverter, YuvPicturesBecomeBgrAndTheBufferNeverShrinks)
{
    Frame large(AV_PIX_FMT_YUV420P, 176, 144);
    for (int plane = 0; plane < 3; ++plane) {
        // The two 4:2:0 chroma planes have half the rows.
        const int height = plane == 0 ? 144 : 72;
        for (int y = 0; y < height; ++y)
            std::fill_n(large.frame->data[plane] + y * large.frame->linesize[plane],
                        large.frame->linesize[plane], plane == 0 ? 235 : 128);
    }
    BitmapConverter converter;
    ASSERT_TRUE(Convert(converter, large));
    const std::uint8_t* pixel = converter.Bitmap->Row(100) + 50 * 3;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GE(pixel[channel], 250) << "white stays white";
    // The first buffer's size and address are kept to show that the smaller picture reuses them.
    const int largeBuffer = converter.BufferSize;
    std::uint8_t* buffer = converter.Buffer.get();

    Frame small(AV_PIX_FMT_YUV420P, 64, 48);
    ASSERT_TRUE(Convert(converter, small));
    EXPECT_EQ(converter.BufferSize, largeBuffer);
    EXPECT_EQ(converter.Buffer.get(), buffer);
    EXPECT_EQ(converter.Bitmap->Width(), 64);
    EXPECT_EQ(converter.Bitmap->Height(), 48);
}

TEST(BitmapConverter, RefusesWhatCannotBeConverted)
{
    Frame picture(AV_PIX_FMT_YUV420P, 64, 48);
    BitmapConverter converter;
    // No pixel format, a height of 0 and a negative width are each refused.
    EXPECT_FALSE(
        ConvertToBitmap(converter, picture.frame->data, picture.frame->linesize, AV_PIX_FMT_NONE, 48, 64));
    EXPECT_FALSE(
        ConvertToBitmap(converter, picture.frame->data, picture.frame->linesize, AV_PIX_FMT_YUV420P, 0, 64));
    EXPECT_FALSE(
        ConvertToBitmap(converter, picture.frame->data, picture.frame->linesize, AV_PIX_FMT_YUV420P, 48, -2));
}

TEST(BitmapConverter, ResetFreesEverything)
{
    Frame picture(AV_PIX_FMT_YUV420P, 64, 48);
    BitmapConverter converter;
    ASSERT_TRUE(Convert(converter, picture));
    // After a reset the converter holds nothing, and the same picture converts again.
    ResetConverter(converter);
    EXPECT_FALSE(converter.Bitmap);
    EXPECT_EQ(converter.Buffer, nullptr);
    EXPECT_EQ(converter.BufferSize, 0);
    EXPECT_EQ(converter.ToRGB, nullptr);
    EXPECT_EQ(converter.CurrentData, nullptr);
    ASSERT_TRUE(Convert(converter, picture)) << "usable again after a reset";
}

TEST(Bitmap, RowsArePaddedToFourBytes)
{
    Bitmap bitmap(5, 3);
    // Five pixels of 3 bytes are 15 bytes, padded to 16, so two rows down is 32 bytes; four pixels
    // are exactly 12.
    EXPECT_EQ(bitmap.Stride(), 16);
    EXPECT_EQ(bitmap.Row(2) - bitmap.Row(0), 32);
    bitmap.SetSize(4, 2);
    EXPECT_EQ(bitmap.Stride(), 12);
    Bitmap empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Stride(), 0);
}

} // namespace
} // namespace varno
