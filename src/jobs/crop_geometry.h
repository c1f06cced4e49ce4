// The crop dialog's arithmetic, free of widgets: margins in the dialog's own pixels (the view), the
// tracker's bounds they give over the fitted picture and back, the even source-pixel margins the
// conversion cuts, and the bounds that keep at least kLeastCroppedSide pixels of the picture.
#pragma once

#include "render/frame_edits.h"

#include <QRect>
#include <QSize>

namespace varno {

// Margins in the dialog's pixels, as the four spin edits show them.
struct ViewMargins
{
    int Up = 0;
    int Left = 0;
    int Down = 0;
    int Right = 0;

    bool operator==(const ViewMargins&) const = default;
};

// Where the video lies in a picture area: the largest rectangle of the source's shape that fits into
// `picture`, 1 pixel in on every side. Empty when the source or the area is.
QRect FrameRectangle(QSize source, const QRect& picture);

// The tracker's bounds for `margins` over `frame`, and the margins its bounds stand for.
QRect TrackerBounds(const QRect& frame, const ViewMargins& margins);
ViewMargins MarginsOf(const QRect& frame, const QRect& bounds);

// A view margin in source pixels: scaled by sourceSide / frameSide, taken to the nearest integer (halves
// to even) and then down to an even number, as the chroma of the source's pictures needs.
int SourceMargin(int viewMargin, int frameSide, int sourceSide);
CropMargins SourceMargins(const ViewMargins& margins, QSize frame, QSize source);

// Whether margins `first` and `second` on opposite sides keep at least kLeastCroppedSide pixels of the
// picture between them, both in the view and, once converted, in the source.
bool KeepsEnough(int first, int second, int frameSide, int sourceSide);
// The largest margin that keeps enough beside the margin `opposite`; 0 when none does.
int LargestMargin(int opposite, int frameSide, int sourceSide);

} // namespace varno
