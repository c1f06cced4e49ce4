// Combining a watermark image with a frame, channel by channel.
#pragma once

#include "media/bitmap.h"

#include <QImage>

namespace varno {

// The image's top-left pixel lands on frame pixel (x, y); only the part inside the frame is drawn.
// Mode 1: out = (frame x (256 - alpha) + image x alpha) >> 8, alpha taken within 0...255.
// Any other mode: out = frame x image / 255, alpha unused.
// An image in another format than 24-bit BGR is converted first.
void BlendImage(Bitmap& frame, const QImage& image, int x, int y, int alpha, int mode);

} // namespace varno
