// Drawing a picture as large as it fits into an area while keeping its proportions, as the progress
// window's live picture and the crop dialog do, on the preview background colour.
#pragma once

#include "media/bitmap.h"

#include <QColor>
#include <QRect>
#include <QSize>

class QPainter;

namespace varno {

// The fill colour behind fitted pictures.
inline constexpr QRgb PreviewBackground = qRgb(166, 202, 240);

// The largest part of `destination` with the proportions of `source`, centred along the axis with room
// to spare: the margin (spare room / 2) is rounded to the nearest integer, halves to even. An empty
// source or destination gives the destination itself.
QRect FitRectKeepAspect(QSize source, const QRect& destination);

// Stretches the whole bitmap into FitRectKeepAspect of its size and `area` and returns that rectangle;
// nothing, and an empty rectangle, for an empty bitmap.
QRect DrawFitted(QPainter& painter, const Bitmap& bitmap, const QRect& area);
// The same into the painter's clip rectangle, or its whole window when it does not clip.
QRect DrawFitted(QPainter& painter, const Bitmap& bitmap);

} // namespace varno
