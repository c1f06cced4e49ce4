// The blurred areas drawn on the planes of a YUV picture against the same areas drawn on its bitmap: the
// pictures agree inside the areas within a few levels, and outside them no sample changes except the
// chroma samples the area's edge pixels share with their neighbours.
#include "media/av_handles.h"
#include "media/bitmap_converter.h"
#include "render/blur_areas.h"
#include "render/planar_yuv.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace varno {
namespace {

// A picture with detail everywhere: a luma ramp with fine stripes, chroma planes with slower waves of
// their own, so that a blur or a block mean changes every plane.
FramePtr PatternPicture(AVPixelFormat format, int width, int height)
{
    FramePtr picture(av_frame_alloc());
    picture->format = format;
    picture->width = width;
    picture->height = height;
    EXPECT_GE(av_frame_get_buffer(picture.get(), 0), 0);
    // The scalers read the rows' padding too.
    for (AVBufferRef* buffer : picture->buf)
        if (buffer)
            std::memset(buffer->data, 0, buffer->size);
    const ChromaSubsampling chroma = *PlanarYuvSubsampling(format);
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : -((-width) >> chroma.ShiftX);
        const int h = plane == 0 ? height : -((-height) >> chroma.ShiftY);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row =
                picture->data[plane] + static_cast<std::ptrdiff_t>(y) * picture->linesize[plane];
            for (int x = 0; x < w; ++x) {
                const double value = plane == 0 ? 70 + x + y + ((x / 2 + y / 3) % 2) * 30
                                                : 128 + 20 * std::sin((x * (plane + 1) + 2 * y) * 0.2);
                row[x] = static_cast<std::uint8_t>(std::clamp(value, 16.0, 235.0));
            }
        }
    }
    return picture;
}

FramePtr CopyOf(const AVFrame& picture)
{
    FramePtr copy(av_frame_clone(&picture));
    EXPECT_GE(av_frame_make_writable(copy.get()), 0);
    EXPECT_GE(av_frame_copy(copy.get(), &picture), 0);
    return copy;
}

void ToBitmap(const AVFrame& picture, BitmapConverter& converter, Bitmap& bitmap)
{
    ASSERT_TRUE(ConvertToBitmap(converter, picture.data, picture.linesize,
                                static_cast<AVPixelFormat>(picture.format), picture.height, picture.width));
    bitmap.CopyFrom(*converter.Bitmap);
}

struct Difference
{
    double Mean = 0;
    int Most = 0;
};

Difference Compare(const Bitmap& a, const Bitmap& b, PixelRect rect)
{
    Difference difference;
    double sum = 0;
    for (int y = rect.Y; y < rect.Y + rect.H; ++y) {
        for (int x = rect.X * 3; x < (rect.X + rect.W) * 3; ++x) {
            const int apart = std::abs(a.Row(y)[x] - b.Row(y)[x]);
            sum += apart;
            difference.Most = std::max(difference.Most, apart);
        }
    }
    difference.Mean = sum / (3.0 * rect.W * rect.H);
    return difference;
}

// Whether a luma pixel of the rectangle uses the sample (x, y) of a plane subsampled by `shift`.
bool Used(PixelRect rect, int x, int y, ChromaSubsampling shift)
{
    return (rect.X + rect.W - 1) >> shift.ShiftX >= x && rect.X >> shift.ShiftX <= x &&
           (rect.Y + rect.H - 1) >> shift.ShiftY >= y && rect.Y >> shift.ShiftY <= y;
}

TEST(PlanarBlurAreas, DrawTheBitmapsPictureOnThePlanesAndNothingOutsideTheAreas)
{
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P,
                                     AV_PIX_FMT_YUVJ420P};
    // Odd sizes, odd corners and sides, areas cut by each edge of the picture.
    const BlurArea areas[] = {
        {7, 5, 23, 17, BlurKind::Gaussian, 12},   {-3, 11, 20, 30, BlurKind::Gaussian, 2},
        {40, 30, 40, 40, BlurKind::Gaussian, 24}, {9, 3, 31, 27, BlurKind::Pixelate, 8},
        {-5, -4, 27, 25, BlurKind::Pixelate, 5},  {33, 21, 40, 40, BlurKind::Pixelate, 16},
    };
    for (const AVPixelFormat format : formats) {
        for (const BlurArea& area : areas) {
            const std::string name = std::string(av_get_pix_fmt_name(format)) + " " + std::to_string(area.X) +
                                     "," + std::to_string(area.Y) + " " + std::to_string(area.Strength);
            const FramePtr source = PatternPicture(format, 61, 47);
            const FramePtr drawn = CopyOf(*source);
            PicturePlanes planes = PlanesOf(*drawn);
            ASSERT_TRUE(ApplyBlurAreas(planes, {area}, 0)) << name;

            // The bitmap's way: to RGB, drawn, back into the picture's format, as the per-frame hook does.
            const FramePtr roundTrip = CopyOf(*source);
            BitmapConverter hook;
            Bitmap unused;
            ToBitmap(*roundTrip, hook, unused);
            ApplyBlurAreas(*hook.Bitmap, {area}, 0);
            ASSERT_TRUE(ConvertFromBitmap(hook, *roundTrip));
            BitmapConverter converter;
            Bitmap expected, got;
            ToBitmap(*roundTrip, converter, expected);
            ToBitmap(*drawn, converter, got);
            const PixelRect rect = ClipToPicture(area, source->width, source->height);
            const Difference inside = Compare(expected, got, rect);
            int lumaMost = 0;
            for (int y = rect.Y; y < rect.Y + rect.H; ++y) {
                for (int x = rect.X; x < rect.X + rect.W; ++x) {
                    const auto at = [&](const AVFrame& picture) {
                        return int{picture.data[0][static_cast<std::ptrdiff_t>(y) * picture.linesize[0] + x]};
                    };
                    lumaMost = std::max(lumaMost, std::abs(at(*drawn) - at(*roundTrip)));
                }
            }
            // The luma plane is the bitmap's within rounding. A subsampled chroma sample that straddles two
            // blocks takes one block's mean where the bitmap's way back mixes both, a few levels at most.
            EXPECT_LE(lumaMost, 1) << name;
            EXPECT_LT(inside.Mean, area.Kind == BlurKind::Gaussian ? 2.0 : 4.5) << name;

            const ChromaSubsampling chroma = *PlanarYuvSubsampling(format);
            for (int plane = 0; plane < 3; ++plane) {
                const ChromaSubsampling shift = plane == 0 ? ChromaSubsampling{} : chroma;
                const int w = -((-source->width) >> shift.ShiftX);
                const int h = -((-source->height) >> shift.ShiftY);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        if (Used(rect, x, y, shift))
                            continue;
                        const auto at = [&](const AVFrame& picture) {
                            return picture
                                .data[plane][static_cast<std::ptrdiff_t>(y) * picture.linesize[plane] + x];
                        };
                        ASSERT_EQ(at(*drawn), at(*source))
                            << name << " plane " << plane << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PlanarBlurAreas, AreTheEightBitPlanarYuvFormatsOnly)
{
    const struct Case
    {
        AVPixelFormat Format;
        bool Planar;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, true},   {AV_PIX_FMT_YUVJ422P, true}, {AV_PIX_FMT_YUV410P, true},
        {AV_PIX_FMT_YUV411P, true},   {AV_PIX_FMT_NV12, false},    {AV_PIX_FMT_YUV420P10LE, false},
        {AV_PIX_FMT_YUVA420P, false}, {AV_PIX_FMT_GBRP, false},    {AV_PIX_FMT_BGR24, false},
        {AV_PIX_FMT_GRAY8, false},    {AV_PIX_FMT_YUYV422, false}, {AV_PIX_FMT_NONE, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanarYuvSubsampling(c.Format).has_value(), c.Planar) << c.Format;
        PicturePlanes planes;
        planes.Format = c.Format;
        EXPECT_EQ(ApplyBlurAreas(planes, {}, 0), c.Planar) << c.Format;
    }
}

} // namespace
} // namespace varno
