/*
 * Draws the program's pictures at run time with QPainter instead of loading picture files.
 * DrawFilmMark paints a film strip with a play triangle, sizing every part from one unit, a
 * sixteenth of the area's width, so the same mark fits any area. ProgramIcon paints that mark on a
 * transparent square of the requested size. BuiltInSplashPicture paints it on a gradient beside
 * the product title and two fixed lines of text.
 */
#include "ui/widgets/program_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace varno::ui {

namespace {
// A strip of film with a play mark, drawn into `area`.
void DrawFilmMark(QPainter& painter, const QRectF& area)
{
    // All sizes below are multiples of this unit. For example, ProgramIcon(32) gives an area 28.16
    // wide, so one unit is 1.76 px.
    const double unit = area.width() / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E2A44));
    painter.drawRoundedRect(area, unit * 2, unit * 2);
    painter.setBrush(QColor(0xF2F4F8));
    for (int hole = 0; hole < 5; ++hole) {
        // The holes start 1.2 units down and step 2.9 units. The fifth hole ends at 1.2 + 4 * 2.9
        // + 1.6 = 14.4 units, which stays inside a square area that is 16 units tall.
        const double y = area.top() + unit * (1.2 + hole * 2.9);
        painter.drawRect(QRectF(area.left() + unit * 0.8, y, unit * 1.4, unit * 1.6));
        // The right column starts 2.2 units from the right edge and is 1.4 units wide, so it ends
        // 0.8 units in and mirrors the left column's inset.
        painter.drawRect(QRectF(area.right() - unit * 2.2, y, unit * 1.4, unit * 1.6));
    }
    QLinearGradient screen(area.topLeft(), area.bottomLeft());
    screen.setColorAt(0, QColor(0x6FA8F5));
    screen.setColorAt(1, QColor(0x2C5FB8));
    painter.setBrush(screen);
    // The screen runs from 3 to 13 units across, which keeps it clear of both hole columns (the
    // left ones end at 2.2, the right ones start at 13.8). It is inset 1.2 units at the top and
    // bottom.
    painter.drawRect(
        QRectF(area.left() + unit * 3, area.top() + unit * 1.2, unit * 10, area.height() - unit * 2.4));
    QPainterPath play;
    const QPointF centre = area.center();
    // The triangle reaches 2 units left and 3 units right of the centre and 3 units above and
    // below it.
    play.moveTo(centre.x() - unit * 2, centre.y() - unit * 3);
    play.lineTo(centre.x() + unit * 3, centre.y());
    play.lineTo(centre.x() - unit * 2, centre.y() + unit * 3);
    play.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(play);
}
} // namespace

QPixmap ProgramIcon(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is cleared first. This lets the corners
    // outside the rounded rectangle stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // This leaves a 6 % margin on every side. For size 48, the area starts at 2.88 px and is 42.24
    // px wide.
    DrawFilmMark(painter, QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
    return pixmap;
}

QPixmap BuiltInSplashPicture(const QString& productTitle)
{
    // The splash has a fixed size. No transparent fill is needed because the gradient below covers
    // every pixel.
    QPixmap pixmap(399, 239);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient background(0, 0, 0, pixmap.height());
    background.setColorAt(0, QColor(0x24407A));
    background.setColorAt(1, QColor(0x0E1A33));
    painter.fillRect(pixmap.rect(), background);
    DrawFilmMark(painter, QRectF(28, 62, 96, 96));

    painter.setPen(Qt::white);
    QFont title("DejaVu Sans", 17, QFont::Bold);
    painter.setFont(title);
    // The title wraps inside a 250 x 60 box to the right of the mark, which ends at x = 124.
    painter.drawText(QRect(140, 70, 250, 60), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     productTitle);
    QFont subtitle("DejaVu Sans", 9);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xC8D4EC));
    painter.drawText(QRect(140, 132, 250, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     "Convert video and audio for every player, phone and disc.");
    painter.setPen(QColor(0x8090B0));
    // The box runs from x = 14 to 385, so "Loading..." ends 14 px from the right edge of the 399
    // px picture.
    painter.drawText(QRect(14, 210, 371, 20), Qt::AlignRight | Qt::AlignVCenter, "Loading...");
    return pixmap;
}

} // namespace varno::ui
