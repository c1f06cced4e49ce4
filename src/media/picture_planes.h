// A decoded picture's planes as the media libraries lay them out, handed to code that draws on them in
// place without turning the picture into a bitmap first.
#pragma once

#include <array>
#include <cstdint>

struct AVFrame;

namespace varno {

struct PicturePlanes
{
    std::array<std::uint8_t*, 4> Data{};
    std::array<int, 4> Linesize{}; // bytes from one row of the plane to the next
    int Format = -1;               // the media library's pixel format number
    int Width = 0;
    int Height = 0;
};

// The planes of `picture`, which stays their owner.
PicturePlanes PlanesOf(AVFrame& picture);

} // namespace varno
