#include "render/blend_image.h"

#include <algorithm>
#include <cstdint>

namespace varno {

namespace {

void WeightedBlend(std::uint8_t* frame, const std::uint8_t* image, int bytes, int alpha)
{
    const int frameWeight = 256 - alpha;
    for (int i = 0; i < bytes; ++i)
        frame[i] = static_cast<std::uint8_t>((frame[i] * frameWeight + image[i] * alpha) >> 8);
}

void MultiplyBlend(std::uint8_t* frame, const std::uint8_t* image, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        frame[i] = static_cast<std::uint8_t>(frame[i] * image[i] / 255);
}

// An image pixel's own alpha scales how much of it shows: a fully opaque pixel blends exactly as an image
// without alpha does, a fully transparent one leaves the frame as it is. `image` holds blue, green, red,
// alpha bytes.
void TranslucentWeightedBlend(std::uint8_t* frame, const std::uint8_t* image, int pixels, int alpha)
{
    for (int j = 0; j < pixels; ++j, frame += 3, image += 4) {
        const int weight = (alpha * image[3] + 127) / 255;
        for (int channel = 0; channel < 3; ++channel)
            frame[channel] =
                static_cast<std::uint8_t>((frame[channel] * (256 - weight) + image[channel] * weight) >> 8);
    }
}

void TranslucentMultiplyBlend(std::uint8_t* frame, const std::uint8_t* image, int pixels)
{
    for (int j = 0; j < pixels; ++j, frame += 3, image += 4) {
        const int coverage = image[3];
        for (int channel = 0; channel < 3; ++channel) {
            const int multiplied = frame[channel] * image[channel] / 255;
            frame[channel] =
                static_cast<std::uint8_t>((frame[channel] * (255 - coverage) + multiplied * coverage) / 255);
        }
    }
}

} // namespace

void BlendImage(Bitmap& frame, const QImage& image, int x, int y, int alpha, int mode)
{
    const bool translucent = image.hasAlphaChannel();
    const QImage::Format format = translucent ? QImage::Format_ARGB32 : QImage::Format_BGR888;
    const QImage pixels = image.format() == format ? image : image.convertToFormat(format);
    const int imageBytesPerPixel = translucent ? 4 : 3;
    // An image reaching past the left or top edge is cut there like at the right and bottom edges,
    // rather than written before the frame's first pixel.
    // Wide arithmetic: positions far outside the frame must not overflow.
    const std::int64_t left = x, top = y;
    const auto firstColumn = static_cast<int>(std::clamp<std::int64_t>(-left, 0, pixels.width()));
    const auto firstRow = static_cast<int>(std::clamp<std::int64_t>(-top, 0, pixels.height()));
    const std::int64_t columns = std::min<std::int64_t>(pixels.width(), frame.Width() - left) - firstColumn;
    const std::int64_t rows = std::min<std::int64_t>(pixels.height(), frame.Height() - top) - firstRow;
    if (columns <= 0 || rows <= 0)
        return;
    const int weight = std::clamp(alpha, 0, 255);
    const auto count = static_cast<int>(columns);
    for (int k = firstRow; k < firstRow + rows; ++k) {
        std::uint8_t* target = frame.Row(static_cast<int>(top + k)) + (left + firstColumn) * 3;
        const std::uint8_t* source = pixels.constScanLine(k) + firstColumn * imageBytesPerPixel;
        if (translucent && mode == 1)
            TranslucentWeightedBlend(target, source, count, weight);
        else if (translucent)
            TranslucentMultiplyBlend(target, source, count);
        else if (mode == 1)
            WeightedBlend(target, source, count * 3, weight);
        else
            MultiplyBlend(target, source, count * 3);
    }
}

} // namespace varno
