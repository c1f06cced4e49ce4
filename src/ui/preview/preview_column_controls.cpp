/*
 * Builds a window's preview column: a seek bar, then a row with play and pause buttons and the
 * position and length labels, then a hidden error line, and separately a line naming the source
 * file. Each widget is parented to owner and added to the given column in that order. The caller
 * gets back the widgets it drives.
 */
#include "ui/preview/preview_column_controls.h"

#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace varno::ui {

PreviewColumnControls AddPreviewColumnControls(QWidget* owner, QVBoxLayout& column, int barWidth)
{
    PreviewColumnControls controls;
    controls.Bar = new SeekBar(owner);
    controls.Bar->setObjectName("trcPreview");
    // The fixed width also sets the bar's range, since the preview sets the maximum to the bar's
    // width when a file opens, giving one step per pixel.
    controls.Bar->setFixedWidth(barWidth);
    column.addWidget(controls.Bar);

    auto* row = new QHBoxLayout;
    controls.Play = PlayerButton(owner, "imgbtnPlay", "play", QStyle::SP_MediaPlay);
    controls.Pause = PlayerButton(owner, "imgbtnpause", "pause", QStyle::SP_MediaPause);
    row->addWidget(controls.Play);
    row->addWidget(controls.Pause);
    row->addWidget(NamedLabel("Time:", "lbl1", owner));
    controls.Position = NamedLabel("", "lblPTS", owner);
    // The position and length labels start empty and get minimum widths, so the row keeps room for
    // their texts.
    controls.Position->setMinimumWidth(60);
    row->addWidget(controls.Position);
    row->addWidget(NamedLabel("Length:", "lblLength1", owner));
    controls.Length = NamedLabel("", "lblLength", owner);
    controls.Length->setMinimumWidth(90);
    row->addWidget(controls.Length);
    row->addStretch(1);
    column.addLayout(row);

    controls.Error = NamedLabel("", "lblError", owner);
    controls.Error->setWordWrap(true);
    controls.Error->setStyleSheet("color: #b00000");
    // The error line is word-wrapped and starts hidden, out of the layout's way until the window
    // shows it.
    controls.Error->hide();
    column.addWidget(controls.Error);
    return controls;
}

ElidedLabel* AddSourceNameLine(QWidget* owner, QVBoxLayout& column, int nameWidth)
{
    auto* line = new QHBoxLayout;
    line->addWidget(NamedLabel("Source File:", "lbl2", owner));
    auto* name = new ElidedLabel(owner);
    name->setObjectName("lblSourceName");
    // A fixed width, so that a long source name stays within this width instead of widening the
    // column.
    name->setFixedWidth(nameWidth);
    line->addWidget(name);
    line->addStretch(1);
    column.addLayout(line);
    return name;
}

} // namespace varno::ui
