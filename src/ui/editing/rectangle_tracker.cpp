#include "ui/editing/rectangle_tracker.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>

namespace varno::ui {

namespace {

constexpr int kHandleSide = 5;
constexpr int kOutlineInset = 2;
constexpr int kCarriedInset = 5;

struct Handle
{
    TrackerZone zone;
    QRect square;
};

// In the order a press tries them: the corners first, so that on a small tracker, where the handles
// overlap, a press near a corner resizes both ways.
std::array<Handle, 8> Handles(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    const int middleX = w / 2 - 3 + w % 2;
    const int middleY = h / 2 - 3 + h % 2;
    const int right = w - kHandleSide;
    const int bottom = h - kHandleSide;
    const auto at = [](int x, int y) {
        return QRect(x, y, kHandleSide, kHandleSide);
    };
    return {{{TrackerZone::TopLeft, at(0, 0)},
             {TrackerZone::BottomRight, at(right, bottom)},
             {TrackerZone::BottomLeft, at(0, bottom)},
             {TrackerZone::TopRight, at(right, 0)},
             {TrackerZone::LeftEdge, at(0, middleY)},
             {TrackerZone::RightEdge, at(right, middleY)},
             {TrackerZone::TopEdge, at(middleX, 0)},
             {TrackerZone::BottomEdge, at(middleX, bottom)}}};
}

QRect OutlinedRect(QSize size)
{
    return QRect(kOutlineInset, kOutlineInset, size.width() - 2 * kOutlineInset,
                 size.height() - 2 * kOutlineInset);
}

// A rectangle by its edges, the right and bottom ones just outside it, which keeps the size
// arithmetic free of the off-by-one of QRect::right().
struct Edges
{
    int left, top, right, bottom;
};

Edges EdgesOf(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

QRect RectOf(const Edges& edges)
{
    return QRect(edges.left, edges.top, edges.right - edges.left, edges.bottom - edges.top);
}

} // namespace

bool HoldsLeft(TrackerZone zone)
{
    return zone == TrackerZone::LeftEdge || zone == TrackerZone::TopLeft || zone == TrackerZone::BottomLeft;
}

bool HoldsRight(TrackerZone zone)
{
    return zone == TrackerZone::RightEdge || zone == TrackerZone::TopRight ||
           zone == TrackerZone::BottomRight;
}

bool HoldsTop(TrackerZone zone)
{
    return zone == TrackerZone::TopEdge || zone == TrackerZone::TopLeft || zone == TrackerZone::TopRight;
}

bool HoldsBottom(TrackerZone zone)
{
    return zone == TrackerZone::BottomEdge || zone == TrackerZone::BottomLeft ||
           zone == TrackerZone::BottomRight;
}

TrackerZone ZoneAt(QSize size, QPoint point)
{
    for (const Handle& handle : Handles(size))
        if (handle.square.contains(point))
            return handle.zone;
    return OutlinedRect(size).contains(point) ? TrackerZone::Inside : TrackerZone::Outside;
}

RectangleTracker::RectangleTracker(QWidget* parent) : QWidget(parent)
{
    resize(65, 65);
    setMinimumSize(kMinimumSide, kMinimumSide);
    // The cursor shows what a press would drag before any button goes down.
    setMouseTracking(true);
}

QRect RectangleTracker::TrackRect() const
{
    return OutlinedRect(size()).translated(pos());
}

void RectangleTracker::SetCarriedWidget(QWidget* widget)
{
    carried_ = widget == this ? nullptr : widget;
    if (carried_)
        setGeometry(
            carried_->geometry().adjusted(-kCarriedInset, -kCarriedInset, kCarriedInset, kCarriedInset));
}

void RectangleTracker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black dots over a white line, and black squares in a white frame: the tracker stays visible on
    // light and dark pictures alike. A one-pixel pen outlines one pixel more than the rectangle.
    const QRect outline = OutlinedRect(size()).adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.drawRect(outline);
    for (const Handle& handle : Handles(size())) {
        painter.fillRect(handle.square, Qt::white);
        painter.fillRect(handle.square.adjusted(1, 1, -1, -1), Qt::black);
    }
}

void RectangleTracker::mousePressEvent(QMouseEvent* event)
{
    // Only the left button's own press starts a drag; another button pressed during a drag leaves
    // it alone.
    if (event->button() == Qt::LeftButton) {
        boundsAtPress_ = geometry();
        pointerAtPress_ = event->globalPosition().toPoint();
        dragged_ = ZoneAt(size(), event->position().toPoint());
    }
    if (onMousePressed)
        onMousePressed(*event);
}

void RectangleTracker::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pointer = event->globalPosition().toPoint();
    if (boundsAtPress_ && dragged_ != TrackerZone::Outside)
        setGeometry(DraggedBounds(pointer - pointerAtPress_));
    ShowCursorFor(ZoneAt(size(), mapFromGlobal(pointer)));
    if (onMouseMoved)
        onMouseMoved(*event);
}

void RectangleTracker::mouseReleaseEvent(QMouseEvent* event)
{
    std::optional<QRect> pressedBounds;
    if (event->button() == Qt::LeftButton)
        pressedBounds.swap(boundsAtPress_);
    if (onMouseReleased)
        onMouseReleased(*event);
    if (pressedBounds && geometry() != *pressedBounds && onChanged)
        onChanged(TrackRect());
}

void RectangleTracker::moveEvent(QMoveEvent*)
{
    KeepCarriedInside();
}

void RectangleTracker::resizeEvent(QResizeEvent*)
{
    KeepCarriedInside();
}

// The held edges are placed from where they were at the press, so a handle stays under the pointer,
// also after the pointer went beyond a limit and came back. A handle stops at the parent's edge and
// where the tracker would get smaller than its minimum; the opposite edge never moves.
QRect RectangleTracker::DraggedBounds(QPoint shift) const
{
    const Edges start = EdgesOf(*boundsAtPress_);
    Edges bounds = EdgesOf(geometry());
    // A drag does not pull in an edge the owner placed outside the parent, it only keeps it from
    // going further out.
    const Edges area = parentWidget() ? EdgesOf(parentWidget()->rect().united(*boundsAtPress_))
                                      : Edges{INT_MIN / 4, INT_MIN / 4, INT_MAX / 4, INT_MAX / 4};
    if (dragged_ == TrackerZone::Inside) {
        const int width = bounds.right - bounds.left;
        const int height = bounds.bottom - bounds.top;
        bounds.left = std::max(area.left, std::min(start.left + shift.x(), area.right - width));
        bounds.top = std::max(area.top, std::min(start.top + shift.y(), area.bottom - height));
        return QRect(bounds.left, bounds.top, width, height);
    }
    if (HoldsLeft(dragged_))
        bounds.left = std::min(std::max(start.left + shift.x(), area.left), bounds.right - kMinimumSide);
    if (HoldsRight(dragged_))
        bounds.right = std::max(std::min(start.right + shift.x(), area.right), bounds.left + kMinimumSide);
    if (HoldsTop(dragged_))
        bounds.top = std::min(std::max(start.top + shift.y(), area.top), bounds.bottom - kMinimumSide);
    if (HoldsBottom(dragged_))
        bounds.bottom = std::max(std::min(start.bottom + shift.y(), area.bottom), bounds.top + kMinimumSide);
    return RectOf(bounds);
}

void RectangleTracker::ShowCursorFor(TrackerZone zone)
{
    switch (zone) {
    case TrackerZone::LeftEdge:
    case TrackerZone::RightEdge:
        setCursor(Qt::SizeHorCursor);
        return;
    case TrackerZone::TopEdge:
    case TrackerZone::BottomEdge:
        setCursor(Qt::SizeVerCursor);
        return;
    case TrackerZone::TopRight:
    case TrackerZone::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        return;
    case TrackerZone::TopLeft:
    case TrackerZone::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        return;
    case TrackerZone::Inside:
        setCursor(Qt::SizeAllCursor);
        return;
    case TrackerZone::Outside:
        unsetCursor();
        return;
    }
}

void RectangleTracker::KeepCarriedInside()
{
    if (carried_)
        carried_->setGeometry(
            geometry().adjusted(kCarriedInset, kCarriedInset, -kCarriedInset, -kCarriedInset));
}

} // namespace varno::ui
