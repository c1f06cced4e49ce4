/*
 * Implements the media seek bar on top of QSlider. A left press marks the bar as held, calls
 * onPressed and moves the value straight to the pointer before QSlider's own press handling, so a
 * drag continues from there; the release calls onReleased with the final value only after such a
 * press. SetSelection and SetThumbVisible store state that paintEvent reads, and they repaint only
 * on a change. ValueAt and paintEvent convert between values and pixels with the same
 * groove-less-handle span, so a clicked point and a painted selection edge line up.
 */
#include "ui/preview/seek_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace varno::ui {

namespace {
const QColor kSelectionColour(0x33, 0x66, 0xcc);
} // namespace

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::NoTicks);
}

void SeekBar::SetSelection(int start, int end)
{
    // Reversed ends are swapped: SetSelection(80, 20) stores 20 to 80, so the getters always give
    // start <= end.
    if (start > end)
        std::swap(start, end);
    if (start == selectionStart_ && end == selectionEnd_)
        return;
    selectionStart_ = start;
    selectionEnd_ = end;
    update();
}

void SeekBar::SetThumbVisible(bool visible)
{
    if (visible == thumbVisible_)
        return;
    thumbVisible_ = visible;
    update();
}

int SeekBar::ValueAt(const QPoint& point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre can travel the groove width less one handle width: a 200-pixel groove
    // and a 20-pixel handle give 180. The max keeps a handle wider than the groove from giving a
    // zero or negative span.
    const int span = std::max(1, groove.width() - handle.width());
    // This is the pointer's distance from the handle's centre at the minimum. A click at x 110 on
    // a groove starting at 0 gives 100, which over span 180 on a 0 to 1000 range maps to about
    // 556; the clamp maps clicks past either end to the minimum or maximum.
    const int offset = point.x() - groove.x() - handle.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(offset, 0, span), span,
                                           option.upsideDown);
}

// The thumb jumps to the click and follows the pointer from there, as people expect of a media slider.
void SeekBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QSlider::mousePressEvent(event);
        return;
    }
    held_ = true;
    if (onPressed)
        onPressed();
    // The value is set before QSlider sees the press, so the handle is already under the pointer
    // and no page step is taken.
    setValue(ValueAt(event->position().toPoint()));
    QSlider::mousePressEvent(event);
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The base release runs first, so value() below already holds where a drag ended.
    QSlider::mouseReleaseEvent(event);
    // A release with no recorded left press, such as one after a press on a disabled bar, calls
    // nothing.
    if (event->button() != Qt::LeftButton || !held_)
        return;
    held_ = false;
    if (onReleased)
        onReleased(value());
}

// The groove first, the selection on it, and the thumb on top of both.
void SeekBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // A selection is drawn only when it covers at least one value and the range is not empty.
    const bool marked = selectionEnd_ > selectionStart_ && maximum() > minimum();
    option.subControls = QStyle::SC_SliderGroove;
    // A style that fills the groove up to the thumb would be taken for the selection: with a selection
    // the groove is drawn empty.
    const int thumbPosition = option.sliderPosition;
    if (marked)
        option.sliderPosition = option.minimum;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    // The thumb's real position is put back before the handle is measured and drawn.
    option.sliderPosition = thumbPosition;
    if (marked) {
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const int span = std::max(1, groove.width() - handle.width());
        // Maps a value to the x of the handle's centre at that value, the reverse of ValueAt.
        auto x = [&](int value) {
            return groove.x() + handle.width() / 2 +
                   QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, option.upsideDown);
        };
        const int left = x(selectionStart_);
        // A 4-pixel band centred on the groove, at least 1 pixel wide so that a short selection
        // still shows.
        painter.fillRect(QRect(left, groove.center().y() - 2, std::max(1, x(selectionEnd_) - left), 4),
                         kSelectionColour);
    }
    if (thumbVisible_) {
        option.subControls = QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
}

} // namespace varno::ui
