// How a drag of the crop dialog's tracker is kept to the picture: within the frame rectangle, and with at
// least kLeastCroppedSide pixels kept in the view and in the source.
#pragma once

#include "jobs/crop_geometry.h"
#include "ui/editing/rectangle_tracker.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace varno::ui {

// What a drag started from: the part of the tracker pressed, the tracker's top-left corner then, and the
// margins accepted last.
struct TrackerDrag
{
    TrackerZone Dragged = TrackerZone::Outside;
    QPoint PressTopLeft;
    ViewMargins Last;
};

// The tracker's `bounds` after a drag step, kept within `frame`. An edge dragged past the frame's left
// or top stops at it and a tracker moved there stops with its size. Past the right or the bottom the
// tracker goes back to where the drag started and reaches to the frame's edge.
QRect KeptWithinFrame(QRect bounds, const TrackerDrag& drag, const QRect& frame);

// The margins of a drag step within the frame, kept within the bounds: a dragged edge stops where the
// kept part would get too small; a move that leaves too little once rounded to source pixels keeps the
// margins accepted last in that direction.
ViewMargins KeptWithinBounds(ViewMargins margins, const TrackerDrag& drag, QSize frame, QSize source);

} // namespace varno::ui
