// A one-line label that never asks its layout for more width than it gets: a text too long for it is
// drawn with "…" in the middle (the start and the extension of a file name stay), and the whole text is
// its tooltip. `text()` is the whole text.
#pragma once

#include <QLabel>

namespace varno::ui {

class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget* parent);

    // Sets the whole text; the tooltip repeats it while it does not fit.
    void SetFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};

} // namespace varno::ui
