/*
 * Draws bitmap subtitle rectangles straight onto a decoded picture. BlendSubtitle first checks
 * that the pixel format is 8-bit planar, not RGB and without a palette. It then passes each
 * rectangle to BlendRect, which turns the palette into YUV, maps each picture pixel back to a
 * source pixel and mixes the colour in by its alpha.
 */
#include "media/subtitle_blend.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

namespace {

struct YuvColour
{
    int Y = 0, U = 128, V = 128, Alpha = 0;
};

// A palette entry 0xAARRGGBB as limited-range BT.601 YUV, the range of the pictures these subtitles
// come with.
YuvColour ToYuv(std::uint32_t argb)
{
    const int r = static_cast<int>((argb >> 16) & 0xFF);
    const int g = static_cast<int>((argb >> 8) & 0xFF);
    const int b = static_cast<int>(argb & 0xFF);
    YuvColour colour;
    colour.Alpha = static_cast<int>(argb >> 24);
    // Opaque white, 0xFFFFFFFF, gives Y 235 and U and V 128.
    colour.Y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    colour.U = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    colour.V = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
    return colour;
}

std::uint8_t Mix(std::uint8_t under, int over, int alpha)
{
    // The blend is rounded: under 0, over 255 and alpha 128 give (0 + 32640 + 127) / 255 = 128.
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

bool Drawable(const AVPixFmtDescriptor* format)
{
    // Big-endian layouts are refused, and depth and step are checked for the first component only.
    return format && !(format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE)) &&
           (format->flags & AV_PIX_FMT_FLAG_PLANAR) && format->nb_components >= 3 &&
           format->comp[0].depth == 8 && format->comp[0].step == 1;
}

void BlendRect(AVFrame& picture, const AVSubtitleRect& rect, const AVPixFmtDescriptor& format, int frameWidth,
               int frameHeight)
{
    // Only bitmap rectangles that have both index and palette data and a positive size are drawn;
    // the others are skipped without error.
    if (rect.type != SUBTITLE_BITMAP || !rect.data[0] || !rect.data[1] || rect.w <= 0 || rect.h <= 0)
        return;
    YuvColour palette[256];
    const auto* entries = reinterpret_cast<const std::uint32_t*>(rect.data[1]);
    // Palette slots past nb_colors keep alpha 0, so indices that point there are left transparent.
    for (int i = 0; i < std::min(rect.nb_colors, 256); ++i)
        palette[i] = ToYuv(entries[i]);

    // The rectangle's place on the picture: the subtitle's frame stretched over the whole picture.
    const auto scaleX = [&](int x) {
        // A subtitle frame 720 wide on a 1440-wide picture maps x 100 to 200.
        return static_cast<int>(static_cast<std::int64_t>(x) * picture.width / frameWidth);
    };
    const auto scaleY = [&](int y) {
        return static_cast<int>(static_cast<std::int64_t>(y) * picture.height / frameHeight);
    };
    const int left = std::max(0, scaleX(rect.x));
    const int top = std::max(0, scaleY(rect.y));
    const int right = std::min(picture.width, scaleX(rect.x + rect.w));
    const int bottom = std::min(picture.height, scaleY(rect.y + rect.h));
    const int chromaW = format.log2_chroma_w;
    const int chromaH = format.log2_chroma_h;
    for (int y = top; y < bottom; ++y) {
        // Each picture row is mapped back into the rectangle and clamped to its rows, so rounding
        // at the edges cannot read outside the bitmap.
        const int sourceY =
            std::clamp(static_cast<int>(static_cast<std::int64_t>(y) * frameHeight / picture.height) - rect.y,
                       0, rect.h - 1);
        const std::uint8_t* row = rect.data[0] + static_cast<std::ptrdiff_t>(sourceY) * rect.linesize[0];
        std::uint8_t* luma = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
        // Chroma is written once per chroma block, at its top-left luma sample. With 4:2:0 both
        // shifts are 1, so only even rows and columns touch U and V.
        const bool chromaRow = (y & ((1 << chromaH) - 1)) == 0;
        std::uint8_t* u = picture.data[1] + static_cast<std::ptrdiff_t>(y >> chromaH) * picture.linesize[1];
        std::uint8_t* v = picture.data[2] + static_cast<std::ptrdiff_t>(y >> chromaH) * picture.linesize[2];
        for (int x = left; x < right; ++x) {
            const int sourceX = std::clamp(
                static_cast<int>(static_cast<std::int64_t>(x) * frameWidth / picture.width) - rect.x, 0,
                rect.w - 1);
            const YuvColour& colour = palette[row[sourceX]];
            if (colour.Alpha == 0)
                continue;
            luma[x] = Mix(luma[x], colour.Y, colour.Alpha);
            if (chromaRow && (x & ((1 << chromaW) - 1)) == 0) {
                u[x >> chromaW] = Mix(u[x >> chromaW], colour.U, colour.Alpha);
                v[x >> chromaW] = Mix(v[x >> chromaW], colour.V, colour.Alpha);
            }
        }
    }
}

} // namespace

bool BlendSubtitle(AVFrame& picture, const AVSubtitle& subtitle, int frameWidth, int frameHeight)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    if (!Drawable(format))
        return false;
    // When the frame size is missing, the subtitle is treated as drawn at the picture's own size.
    if (frameWidth <= 0 || frameHeight <= 0) {
        frameWidth = picture.width;
        frameHeight = picture.height;
    }
    for (unsigned i = 0; i < subtitle.num_rects; ++i)
        BlendRect(picture, *subtitle.rects[i], *format, frameWidth, frameHeight);
    return true;
}

} // namespace varno
