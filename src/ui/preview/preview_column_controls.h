// The controls under an editing dialog's picture: the seek bar, Play and Pause, the position and the
// length, and a line for the preview's error, named as the dialogs' tests find them.
#pragma once

class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace varno::ui {

class ElidedLabel;
class SeekBar;

struct PreviewColumnControls
{
    SeekBar* Bar = nullptr;
    QToolButton* Play = nullptr;
    QToolButton* Pause = nullptr;
    QLabel* Position = nullptr;
    QLabel* Length = nullptr;
    QLabel* Error = nullptr; // hidden until there is an error to show
};

// Adds the controls to `column`, owned by `owner`, with a seek bar `barWidth` wide.
PreviewColumnControls AddPreviewColumnControls(QWidget* owner, QVBoxLayout& column, int barWidth);

// Adds the line over the picture, "Source File:" and the source's name cut to `nameWidth` pixels; returns
// the name's label.
ElidedLabel* AddSourceNameLine(QWidget* owner, QVBoxLayout& column, int nameWidth);

} // namespace varno::ui
