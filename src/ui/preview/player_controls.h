// What the preview players of the windows share: their buttons, their time texts and where a release
// of their seek bar seeks to.
#pragma once

#include <QString>
#include <QStyle>
#include <cstdint>

class QToolButton;
class QWidget;

namespace varno::ui {

// A flat tool button with a standard icon, named `name`, with `hint` as its tool tip.
QToolButton* PlayerButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon);

// The windows' time texts: "hh:mm:ss.mmm" of a position and "h:mm:ss" of a length (to the nearest
// second), as a job's row shows it; a negative one reads as zero.
QString PreviewTimeText(std::int64_t microseconds);
QString PreviewLengthText(std::int64_t microseconds);

// The time a seek bar left at `value` of `maximum` points to in a file of `duration`.
std::int64_t SeekTarget(int value, int maximum, std::int64_t duration);

} // namespace varno::ui
