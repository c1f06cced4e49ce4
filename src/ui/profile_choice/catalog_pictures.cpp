/*
 * Paints the catalog list's small pixmaps with QPainter on transparent squares, each call
 * producing a new pixmap. One picture is a 13-pixel box with a minus, or a plus when collapsed;
 * the other is a 20-pixel category icon. The icon's colour comes from the category index, and its
 * figure depends on whether the edition's catalog names that category as audio.
 */
#include "ui/profile_choice/catalog_pictures.h"

#include "profiles/catalog_data.h"

#include <QPainter>
#include <QPainterPath>

namespace varno::ui {

namespace {
constexpr int kGlyphSize = 13;

// Audio categories carry a note, the others a screen.
bool IsAudioCategory(Edition edition, int index)
{
    const auto& catalog = Catalog(edition);
    // An index outside the catalog counts as not audio, so it gets the screen figure and nothing
    // is read out of range.
    return index >= 0 && index < static_cast<int>(catalog.size()) &&
           catalog[static_cast<std::size_t>(index)].Name.find("Audio") != std::string::npos;
}

QPixmap BlankPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

QPixmap ExpandGlyph(bool collapsed)
{
    QPixmap pixmap = BlankPixmap(kGlyphSize);
    QPainter painter(&pixmap);
    // Antialiasing is off so that the one-pixel box and bars stay sharp at this size.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0x7AA0DA));
    painter.setBrush(QColor(0xFFFFFF));
    // With the one-pixel pen the outline covers one pixel more than the width given, so for size
    // 13 the box spans pixels 1 to 11.
    painter.drawRect(1, 1, kGlyphSize - 3, kGlyphSize - 3);
    painter.setPen(QColor(0x203060));
    // For size 13, middle is 5: the bar runs from x 4 to 7 at y 5, and the collapsed glyph adds a
    // bar from y 4 to 7 at x 5.
    const int middle = kGlyphSize / 2 - 1;
    painter.drawLine(4, middle, kGlyphSize - 6, middle);
    if (collapsed)
        painter.drawLine(middle, 4, middle, kGlyphSize - 6);
    return pixmap;
}

QPixmap CategoryIcon(Edition edition, int index)
{
    QPixmap pixmap = BlankPixmap(kCatalogIconSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A hue per category, spread so that neighbours differ.
    const QColor base = QColor::fromHsv((index * 47 + 210) % 360, 150, 200);
    QLinearGradient fill(0, 0, 0, kCatalogIconSize);
    fill.setColorAt(0, base.lighter(140));
    fill.setColorAt(1, base.darker(115));
    painter.setPen(base.darker(150));
    painter.setBrush(fill);
    // The 1.5 inset keeps the antialiased outline and its corners inside the 20-pixel square.
    painter.drawRoundedRect(QRectF(1.5, 1.5, kCatalogIconSize - 3, kCatalogIconSize - 3), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (IsAudioCategory(edition, index)) {
        painter.drawEllipse(QRectF(5, 11, 5, 4));
        painter.drawRect(QRectF(9, 5, 1.5, 8));
        painter.drawRect(QRectF(9, 5, 5, 1.5));
    } else {
        // The screen figure is a white screen holding a triangle in a darker shade of the base
        // colour, with a small bar beneath it.
        painter.drawRoundedRect(QRectF(5, 6, 10, 7), 1, 1);
        painter.setBrush(base.darker(130));
        QPainterPath play;
        play.moveTo(8.5, 7.5);
        play.lineTo(12, 9.5);
        play.lineTo(8.5, 11.5);
        play.closeSubpath();
        painter.drawPath(play);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(8, 14, 4, 1.5));
    }
    return pixmap;
}

} // namespace varno::ui
