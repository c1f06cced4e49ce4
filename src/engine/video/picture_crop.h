// Cropping a picture without copying it: a view on the picture's buffers with the bands left out.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace varno {

struct CropBands
{
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;

    bool Any() const { return Top != 0 || Bottom != 0 || Left != 0 || Right != 0; }
};

// The bands of a picture of `width` x `height` that keep the proportions `first` had on a picture of
// `firstWidth` x `firstHeight`, each rounded down to even.
CropBands ProportionalBands(const CropBands& first, int firstWidth, int firstHeight, int width, int height);

// Makes `view` (blank) a reference to `picture` without the bands. False, with `view` left blank, when
// the bands do not fit the picture or its pixel format cannot be cropped by moving data pointers.
bool CropView(AVFrame& view, const AVFrame& picture, const CropBands& bands);

// Whether every plane starts on the alignment the libraries' vector code may assume.
bool StartsAligned(const AVFrame& picture);

} // namespace varno
