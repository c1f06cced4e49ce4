// The image watermark: an image file blended onto the frame.
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

namespace varno {

// Reads the layer's image file (on every call, so a changed file shows on the next frame) and blends it
// at (X, Y) with the layer's alpha and mode. A file that cannot be read as an image leaves the
// frame as it is.
void DrawWatermarkImage(Bitmap& frame, const ImageLayer& layer);

} // namespace varno
