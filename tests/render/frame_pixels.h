// Frames for the renderer's tests: filling, reading and comparing pixels.
#pragma once

#include "media/bitmap.h"

#include <QRect>
#include <cstdint>
#include <ostream>
#include <vector>

namespace varno::test {

struct Bgr
{
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;

    bool operator==(const Bgr&) const = default;
    bool IsGrey() const { return B == G && G == R; }
};

inline void PrintTo(const Bgr& pixel, std::ostream* out)
{
    *out << "(b " << int{pixel.B} << ", g " << int{pixel.G} << ", r " << int{pixel.R} << ")";
}

Bgr PixelAt(const Bitmap& frame, int x, int y);
void SetPixel(Bitmap& frame, int x, int y, Bgr pixel);
void Fill(Bitmap& frame, Bgr pixel);

// Bytes that vary from pixel to pixel and row to row, covering the whole byte range; the bytes that pad each
// row to its stride are set to 0xA5, so a test can see whether anything wrote there.
void FillPattern(Bitmap& frame);

// The same size and the same bytes, row padding included.
void CopyBitmap(const Bitmap& from, Bitmap& to);
bool SameBytes(const Bitmap& a, const Bitmap& b);

// The pixels in which two frames of one size differ, and their bounding box (empty when none).
std::vector<QPoint> ChangedPixels(const Bitmap& before, const Bitmap& after);
QRect BoundingBox(const std::vector<QPoint>& points);

} // namespace varno::test
