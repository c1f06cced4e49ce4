// A 24-bit picture in memory: rows of blue, green, red bytes, each row padded to a multiple of four
// bytes, top row first. Engine, player and windows hand pictures over in this form; a window wraps the
// rows in an image without copying. The canvas lock guards the pixels while a hook draws on them.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace varno {

class Bitmap
{
public:
    Bitmap() = default;
    Bitmap(int width, int height) { SetSize(width, height); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes from one row to the next: width x 3 rounded up to a multiple of 4.
    int Stride() const { return stride_; }

    // Changes the size; the pixels become black.
    void SetSize(int width, int height);
    // Becomes 0 x 0 and gives its memory back.
    void Release();
    // Takes the size and the pixels of `other`.
    void CopyFrom(const Bitmap& other);

    std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
    std::uint8_t* Bits() { return pixels_.data(); }
    const std::uint8_t* Bits() const { return pixels_.data(); }

    std::mutex& CanvasLock() { return canvasLock_; }

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::mutex canvasLock_;
};

// The row size of a 24-bit bitmap `width` pixels wide.
int BitmapStride(int width);

} // namespace varno
