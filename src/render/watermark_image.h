// The image watermark: an image file blended onto the frame.
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

namespace varno {

// Blends the layer's image file at (X, Y) with the layer's alpha and mode, as ReadWatermarkImage prepares
// it for the frame's size (an image larger than the frame shrunk to fit). The file is read once and kept
// while it stays unchanged; a changed file shows on the next frame. A file that cannot be read as an
// image leaves the frame as it is.
void DrawWatermarkImage(Bitmap& frame, const ImageLayer& layer);

} // namespace varno
