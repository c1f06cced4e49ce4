// A bitmap seen as a Qt image over the same rows, so Qt can paint on a frame or draw it without a copy.
// The image is valid while the bitmap keeps its size; a bitmap without pixels gives a null image.
#pragma once

#include "media/bitmap.h"

#include <QImage>

namespace varno {

QImage WrapBitmap(Bitmap& bitmap);
// A read-only view: painting on it would detach into a copy.
QImage WrapBitmap(const Bitmap& bitmap);

} // namespace varno
