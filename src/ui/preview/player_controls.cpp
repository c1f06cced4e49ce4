/*
 * Helpers shared by the preview players: a flat, named tool button with a standard icon, the
 * position and length texts taken from the job lengths' text functions, and the time that a seek
 * bar's value stands for.
 */
#include "ui/preview/player_controls.h"

#include "jobs/job_lengths.h"
#include "player/player.h"

#include <QToolButton>

namespace varno::ui {

QToolButton* PlayerButton(QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    return button;
}

QString PreviewTimeText(std::int64_t microseconds)
{
    return QString::fromStdString(PositionText(microseconds));
}

QString PreviewLengthText(std::int64_t microseconds)
{
    return QString::fromStdString(RoundedLengthText(microseconds));
}

std::int64_t SeekTarget(int value, int maximum, std::int64_t duration)
{
    // A bar without a range points to the start. Otherwise the duration is scaled by
    // value/maximum, computed in double. For example, 50 of 200 over 10,000,000 µs gives
    // 2,500,000.
    if (maximum <= 0)
        return 0;
    return static_cast<std::int64_t>(static_cast<double>(value) / maximum * duration);
}

} // namespace varno::ui
