/*
 * Converts crop margins between the dialog's view pixels, the tracker's rectangle over the fitted
 * picture and the source's pixels. FrameRectangle gives the frame the other functions measure
 * against. TrackerBounds and MarginsOf undo each other over that frame, and SourceMargins scales
 * each side through SourceMargin. LargestMargin uses KeepsEnough to find the margin that still
 * leaves kLeastCroppedSide pixels in both spaces.
 */
#include "jobs/crop_geometry.h"

#include "jobs/job_record.h"
#include "render/fitted_drawing.h"

#include <algorithm>
#include <cmath>

namespace varno {

QRect FrameRectangle(QSize source, const QRect& picture)
{
    if (source.isEmpty() || picture.isEmpty())
        return {};
    return FitRectKeepAspect(source, picture).adjusted(1, 1, -1, -1);
}

QRect TrackerBounds(const QRect& frame, const ViewMargins& margins)
{
    return QRect(frame.x() + margins.Left, frame.y() + margins.Up,
                 frame.width() - margins.Left - margins.Right, frame.height() - margins.Up - margins.Down);
}

ViewMargins MarginsOf(const QRect& frame, const QRect& bounds)
{
    return {bounds.y() - frame.y(), bounds.x() - frame.x(),
            frame.height() + frame.y() - bounds.height() - bounds.y(),
            frame.width() + frame.x() - bounds.width() - bounds.x()};
}

int SourceMargin(int viewMargin, int frameSide, int sourceSide)
{
    if (frameSide <= 0)
        return 0;
    double scaled = viewMargin;
    if (frameSide != sourceSide)
        scaled = viewMargin * static_cast<double>(sourceSide) / frameSide;
    // The default rounding mode takes halves to the even neighbour.
    const auto nearest = static_cast<int>(std::nearbyint(scaled));
    // Integer division then takes an odd value down to even. For example, margin 7 on a 360-pixel
    // side of a 1080 source scales to 21 and becomes 20.
    return 2 * (nearest / 2);
}

CropMargins SourceMargins(const ViewMargins& margins, QSize frame, QSize source)
{
    return {SourceMargin(margins.Up, frame.height(), source.height()),
            SourceMargin(margins.Left, frame.width(), source.width()),
            SourceMargin(margins.Down, frame.height(), source.height()),
            SourceMargin(margins.Right, frame.width(), source.width())};
}

bool KeepsEnough(int first, int second, int frameSide, int sourceSide)
{
    return frameSide - first - second >= kLeastCroppedSide &&
           sourceSide - SourceMargin(first, frameSide, sourceSide) -
                   SourceMargin(second, frameSide, sourceSide) >=
               kLeastCroppedSide;
}

int LargestMargin(int opposite, int frameSide, int sourceSide)
{
    // Starts at the largest margin the view alone allows and steps down one pixel at a time. It is
    // negative when the opposite margin already takes too much, and the max below turns that into
    // 0.
    int largest = frameSide - kLeastCroppedSide - opposite;
    // A source smaller than its view loses more than a view pixel per step of a margin.
    while (largest > 0 && !KeepsEnough(largest, opposite, frameSide, sourceSide))
        --largest;
    return std::max(0, largest);
}

} // namespace varno
