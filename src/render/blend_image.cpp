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

} // namespace

void BlendImage(Bitmap& frame, const QImage& image, int x, int y, int alpha, int mode)
{
    const QImage pixels =
        image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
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
    for (int k = firstRow; k < firstRow + rows; ++k) {
        std::uint8_t* target = frame.Row(static_cast<int>(top + k)) + (left + firstColumn) * 3;
        const std::uint8_t* source = pixels.constScanLine(k) + firstColumn * 3;
        if (mode == 1)
            WeightedBlend(target, source, static_cast<int>(columns) * 3, weight);
        else
            MultiplyBlend(target, source, static_cast<int>(columns) * 3);
    }
}

} // namespace varno
