/*
 * These helpers read and write three-byte B, G, R pixels through each row's start, fill frames,
 * and copy or compare whole pixel buffers. Copying and comparing span Stride times Height bytes,
 * so row padding is included.
 */
#include "frame_pixels.h"

#include <algorithm>
#include <cstring>

namespace varno::test {

Bgr PixelAt(const Bitmap& frame, int x, int y)
{
    // A pixel's bytes start at x * 3 from the row start, stored blue first.
    const std::uint8_t* pixel = frame.Row(y) + x * 3;
    return {pixel[0], pixel[1], pixel[2]};
}

void SetPixel(Bitmap& frame, int x, int y, Bgr pixel)
{
    std::uint8_t* bytes = frame.Row(y) + x * 3;
    bytes[0] = pixel.B;
    bytes[1] = pixel.G;
    bytes[2] = pixel.R;
}

void Fill(Bitmap& frame, Bgr pixel)
{
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x)
            SetPixel(frame, x, y, pixel);
    }
}

void FillPattern(Bitmap& frame)
{
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* row = frame.Row(y);
        // The index runs to Stride, not Width * 3, so the padding bytes get 0xA5. The cast wraps
        // the pattern value modulo 256.
        for (int i = 0; i < frame.Stride(); ++i)
            row[i] = i < frame.Width() * 3 ? static_cast<std::uint8_t>(i * 7 + y * 13 + i * y) : 0xA5;
    }
}

void CopyBitmap(const Bitmap& from, Bitmap& to)
{
    // The target is resized first so it has the source's dimensions before the raw copy.
    to.SetSize(from.Width(), from.Height());
    std::memcpy(to.Bits(), from.Bits(), static_cast<std::size_t>(from.Stride()) * from.Height());
}

bool SameBytes(const Bitmap& a, const Bitmap& b)
{
    // The sizes must match before memcmp runs over a's buffer, padding included.
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.Stride()) * a.Height()) == 0;
}

std::vector<QPoint> ChangedPixels(const Bitmap& before, const Bitmap& after)
{
    std::vector<QPoint> changed;
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
            // The loop runs over before's dimensions, so after must have at least that size.
            if (PixelAt(before, x, y) != PixelAt(after, x, y))
                changed.emplace_back(x, y);
        }
    }
    return changed;
}

QRect BoundingBox(const std::vector<QPoint>& points)
{
    // A default QRect is null, and uniting a null rectangle with another returns the other. So an
    // empty list yields a null box.
    QRect box;
    for (const QPoint& point : points)
        box = box.united(QRect(point, QSize(1, 1)));
    return box;
}

} // namespace varno::test
