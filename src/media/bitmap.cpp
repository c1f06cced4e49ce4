/*
 * Sizes, frees and copies a Bitmap's pixels; every size change recomputes the stride from the
 * width.
 */
#include "media/bitmap.h"

#include <algorithm>

namespace varno {

int BitmapStride(int width)
{
    // Example: width 5 gives 15 bytes, rounded up to 16. A negative width counts as 0.
    return (std::max(width, 0) * 3 + 3) / 4 * 4;
}

void Bitmap::SetSize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = BitmapStride(width_);
    pixels_.assign(static_cast<std::size_t>(stride_) * height_, 0);
}

void Bitmap::Release()
{
    width_ = height_ = stride_ = 0;
    std::vector<std::uint8_t>().swap(pixels_);
}

void Bitmap::CopyFrom(const Bitmap& other)
{
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    pixels_ = other.pixels_;
}

} // namespace varno
