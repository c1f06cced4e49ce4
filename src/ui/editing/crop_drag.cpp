/*
 * Keeps one step of a crop-tracker drag to the picture, using what the drag started from in
 * TrackerDrag. KeptWithinFrame holds the tracker's rectangle inside the frame rectangle.
 * KeptWithinBounds makes the margins non-negative and leaves enough picture in both the view and
 * the source. KeepEnough does this for one direction at a time, so the vertical and horizontal
 * pairs are settled separately.
 */
#include "ui/editing/crop_drag.h"

#include <algorithm>

namespace varno::ui {

namespace {

// One direction's pair of margins: `near` on the side of the frame's origin, `far` opposite.
void KeepEnough(int& near, int& far, bool holdsNear, bool holdsFar, int lastNear, int lastFar, int frameSide,
                int sourceSide)
{
    if (KeepsEnough(near, far, frameSide, sourceSide))
        return;
    // The far edge is tested first, so a zone holding both edges of one direction has its far
    // margin recomputed. A zone holding neither goes back to the margins last accepted.
    if (holdsFar) {
        far = LargestMargin(near, frameSide, sourceSide);
    } else if (holdsNear) {
        near = LargestMargin(far, frameSide, sourceSide);
    } else {
        near = lastNear;
        far = lastFar;
    }
}

} // namespace

QRect KeptWithinFrame(QRect bounds, const TrackerDrag& drag, const QRect& frame)
{
    const bool moving = drag.Dragged == TrackerZone::Inside;
    if (bounds.left() < frame.left()) {
        if (moving)
            bounds.moveLeft(frame.left());
        else
            bounds.setLeft(frame.left());
    }
    if (bounds.top() < frame.top()) {
        if (moving)
            bounds.moveTop(frame.top());
        else
            bounds.setTop(frame.top());
    }
    // Right and bottom are origin plus size, one past QRect::right() and bottom(). Example: frame
    // x 10 and width 100 give 110. Bounds at x 50 with width 80 reach 130, so with the press at x
    // 40 the result is x 40, width 70.
    const int frameRight = frame.x() + frame.width();
    const int frameBottom = frame.y() + frame.height();
    const QPoint start = drag.PressTopLeft;
    if (bounds.x() + bounds.width() > frameRight)
        bounds = QRect(start.x(), bounds.y(), frameRight - start.x(), bounds.height());
    if (bounds.y() + bounds.height() > frameBottom)
        bounds = QRect(bounds.x(), start.y(), bounds.width(), frameBottom - start.y());
    return bounds;
}

ViewMargins KeptWithinBounds(ViewMargins margins, const TrackerDrag& drag, QSize frame, QSize source)
{
    margins.Up = std::max(0, margins.Up);
    margins.Left = std::max(0, margins.Left);
    margins.Down = std::max(0, margins.Down);
    margins.Right = std::max(0, margins.Right);
    const TrackerZone dragged = drag.Dragged;
    KeepEnough(margins.Up, margins.Down, HoldsTop(dragged), HoldsBottom(dragged), drag.Last.Up,
               drag.Last.Down, frame.height(), source.height());
    KeepEnough(margins.Left, margins.Right, HoldsLeft(dragged), HoldsRight(dragged), drag.Last.Left,
               drag.Last.Right, frame.width(), source.width());
    return margins;
}

} // namespace varno::ui
