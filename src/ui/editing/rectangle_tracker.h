// A rubber-band rectangle with eight square handles that lies over another widget (the crop dialog's
// picture): dragging its inside moves it, dragging a handle resizes it. It knows nothing of what lies
// below; it keeps its own bounds, paints itself and reports changes. Apart from the handles it is
// transparent. The outlined rectangle is 2 pixels in from the tracker's edges.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class QMouseEvent;

namespace varno::ui {

// The parts of a tracker a press can land on, in the order of its drag codes 0 ... 9.
enum class TrackerZone
{
    LeftEdge,
    RightEdge,
    TopEdge,
    BottomEdge,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Inside,
    Outside
};

// The zone of `point` (tracker coordinates) on a tracker of `size`. The handles win over the inside,
// so a press on a corner handle resizes even where the handle overlaps the outlined rectangle.
TrackerZone ZoneAt(QSize size, QPoint point);

// Which edges a drag of `zone` holds: an edge handle holds its edge, a corner its two edges.
bool HoldsLeft(TrackerZone zone);
bool HoldsRight(TrackerZone zone);
bool HoldsTop(TrackerZone zone);
bool HoldsBottom(TrackerZone zone);

class RectangleTracker : public QWidget
{
public:
    static constexpr int kMinimumSide = 10;

    explicit RectangleTracker(QWidget* parent = nullptr);

    // The outlined rectangle in the parent's coordinates.
    QRect TrackRect() const;

    // A widget of the same parent kept 5 pixels in from the tracker's edges whenever the tracker moves
    // or changes size. Setting one places the tracker around it; the tracker itself or nullptr carries
    // nothing. A carried widget that is destroyed is forgotten.
    void SetCarriedWidget(QWidget* widget);
    QWidget* CarriedWidget() const { return carried_; }

    // Called after a left-button drag that changed the bounds, with the new TrackRect().
    std::function<void(const QRect& trackRect)> onChanged;
    // Called after the tracker has handled the event itself, so a move handler sees the bounds that
    // move gave and may correct them. A correction holds for the edges the drag does not hold; the
    // held edges follow the pointer again at the next move.
    std::function<void(QMouseEvent& event)> onMousePressed;
    std::function<void(QMouseEvent& event)> onMouseMoved;
    std::function<void(QMouseEvent& event)> onMouseReleased;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bounds the current drag gives for a pointer `shift` pixels away from where it was pressed.
    QRect DraggedBounds(QPoint shift) const;
    void ShowCursorFor(TrackerZone zone);
    void KeepCarriedInside();

    // Taken at the left-button press; a drag lasts while boundsAtPress_ holds a value.
    std::optional<QRect> boundsAtPress_;
    TrackerZone dragged_ = TrackerZone::Outside;
    QPoint pointerAtPress_; // global coordinates
    QPointer<QWidget> carried_;
};

} // namespace varno::ui
