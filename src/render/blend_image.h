// Combining a watermark image with a frame, channel by channel.
#pragma once

#include "media/bitmap.h"

#include <QImage>

namespace varno {

// The image's top-left pixel lands on frame pixel (x, y); only the part inside the frame is drawn.
// Mode 1: out = (frame x (256 - alpha) + image x alpha) >> 8, alpha taken within 0...255.
// Any other mode: out = frame x image / 255, alpha unused.
// An image with an alpha channel blends each pixel by its own alpha as well: mode 1 weighs it with
// alpha x pixel alpha / 255, the other modes mix the multiplied pixel with the frame by the pixel's alpha.
// Fully opaque pixels come out as they would without an alpha channel. Images in other formats than
// 24-bit BGR or, with alpha, 32-bit ARGB are converted first.
void BlendImage(Bitmap& frame, const QImage& image, int x, int y, int alpha, int mode);

} // namespace varno
