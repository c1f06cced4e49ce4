/*
 * Fills a combo box with the sixteen standard colours, each item carrying its 0xRRGGBB value as
 * item data. Colour reads that data back, and SetColour looks the value up, appending a hex-named
 * item when it is absent.
 */
#include "ui/widgets/colour_box.h"

#include <QPainter>
#include <QPixmap>

namespace varno::ui {

namespace {
struct NamedColour
{
    const char* Name;
    std::uint32_t Rgb;
};

// Items appear in the box in the order of this table.
constexpr NamedColour kStandardColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QIcon Swatch(std::uint32_t rgb)
{
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgb(rgb));
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}
} // namespace

ColourBox::ColourBox(QWidget* parent) : QComboBox(parent)
{
    for (const NamedColour& colour : kStandardColours)
        addItem(Swatch(colour.Rgb), QString::fromLatin1(colour.Name), QVariant::fromValue(colour.Rgb));
}

std::uint32_t ColourBox::Colour() const
{
    return currentIndex() < 0 ? 0 : currentData().value<std::uint32_t>();
}

void ColourBox::SetColour(std::uint32_t colour)
{
    // Only the low 24 bits count, so 0xFF123456 and 0x123456 find the same item; a colour not
    // found, 0x1234ab say, is added as "#1234AB".
    colour &= 0xFFFFFF;
    int index = findData(QVariant::fromValue(colour));
    if (index < 0) {
        addItem(Swatch(colour), QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')).toUpper(),
                QVariant::fromValue(colour));
        index = count() - 1;
    }
    setCurrentIndex(index);
}

} // namespace varno::ui
