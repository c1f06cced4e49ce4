// Which decoded pictures the renderer can draw on plane by plane: 8-bit YUV with each of its three
// components on a plane of its own, the chroma planes subsampled by powers of two.
#pragma once

#include <optional>

namespace varno {

// log2 of how many luma pixels share one chroma sample across and down (1 and 1 for 4:2:0).
struct ChromaSubsampling
{
    int ShiftX = 0;
    int ShiftY = 0;
};

// The subsampling of `format` (the media library's pixel format number) when it is such a format.
std::optional<ChromaSubsampling> PlanarYuvSubsampling(int format);

} // namespace varno
