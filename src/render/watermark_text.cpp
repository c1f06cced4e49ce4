#include "render/watermark_text.h"

#include "render/bitmap_image.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

namespace varno {

namespace {

// Points to pixels at 96 pixels per inch, rounded as the display rounds font heights.
int PixelSizeOfPoints(int points)
{
    return std::max(1, static_cast<int>((static_cast<long long>(points) * 96 + 36) / 72));
}

bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

QFont WatermarkQFont(const WatermarkFont& font)
{
    QFont qtFont(QString::fromStdString(font.Name));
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
    // A point is the baseline's start; the cell's top is one ascent above it. Only the glyphs are
    // painted, so the frame shows through around them.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), QString::fromStdString(text));
}

} // namespace varno
