// A position slider for media: a click on the groove puts the thumb there (not a page step), it can
// mark a selection (a span of the file) on its groove and hide its thumb when the file has no known
// length, and it tells when the user presses and releases it so that the owner seeks once, on release.
#pragma once

#include <QSlider>
#include <functional>

namespace varno::ui {

class SeekBar : public QSlider
{
public:
    explicit SeekBar(QWidget* parent = nullptr);

    // The marked span, in slider values; an empty span (start == end) marks nothing.
    void SetSelection(int start, int end);
    int SelectionStart() const { return selectionStart_; }
    int SelectionEnd() const { return selectionEnd_; }
    void SetThumbVisible(bool visible);
    bool ThumbVisible() const { return thumbVisible_; }
    // True from a left press on the bar to its release.
    bool Held() const { return held_; }

    std::function<void()> onPressed;
    // The left button went up after a press on the bar; the value is where the thumb was left.
    std::function<void(int value)> onReleased;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ValueAt(const QPoint& point) const;

    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    bool thumbVisible_ = true;
    bool held_ = false;
};

} // namespace varno::ui
