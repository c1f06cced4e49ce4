#include "render/watermark_text.h"

#include "render/bitmap_image.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace varno {

namespace {

// Points to pixels at 96 pixels per inch, rounded as the display rounds font heights.
int PixelSizeOfPoints(int points)
{
    return std::max(1, static_cast<int>((static_cast<long long>(points) * 96 + 36) / 72));
}

// The font configuration's name for its sans font.
constexpr QLatin1StringView kSansFamily("sans-serif");

bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QFont WatermarkQFont(const WatermarkFont& font)
{
    // A name no installed font has gives way to the system's sans font. Without any name Qt would take
    // the first font that matches nothing in particular, a serif one on many systems.
    const QString name = QString::fromStdString(font.Name);
    QFont qtFont;
    qtFont.setFamilies(name.trimmed().isEmpty() ? QStringList{kSansFamily} : QStringList{name, kSansFamily});
    qtFont.setStyleHint(QFont::SansSerif);
    qtFont.setPixelSize(PixelSizeOfPoints(font.Size));
    qtFont.setBold(HasStyle(font.Style, FontStyle::Bold));
    qtFont.setItalic(HasStyle(font.Style, FontStyle::Italic));
    qtFont.setUnderline(HasStyle(font.Style, FontStyle::Underline));
    qtFont.setStrikeOut(HasStyle(font.Style, FontStyle::StrikeOut));
    return qtFont;
}

void DrawWatermarkText(Bitmap& frame, const std::string& text, const WatermarkFont& font, int x, int y)
{
    // A cell starting past the right or bottom edge shows nothing.
    if (text.empty() || x >= frame.Width() || y >= frame.Height() || !FontsAvailable())
        return;
    QImage canvas = WrapBitmap(frame);
    if (canvas.isNull())
        return;
    QPainter painter(&canvas);
    painter.setFont(WatermarkQFont(font));
    painter.setPen(QColor::fromRgb(static_cast<QRgb>(font.Color & 0xFFFFFFu)));
    const QFontMetrics metrics = painter.fontMetrics();
    // A point is the baseline's start; the cell's top is one ascent above it. Only the glyphs are
    // painted, so the frame shows through around them. Each line of a text with line breaks (the
    // dialog's text box has several) goes one line spacing below the one before.
    std::int64_t top = y;
    for (QString line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (top >= frame.Height())
            break;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        painter.drawText(QPoint(x, static_cast<int>(top + metrics.ascent())), line);
        top += metrics.lineSpacing();
    }
}

} // namespace varno
