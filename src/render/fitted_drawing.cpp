/*
 * Fits a picture into an area with its proportions kept, and draws a bitmap stretched into that
 * rectangle. DrawFitted without an area takes the painter's clip bounds or its window and passes
 * them to the three-argument form, which sizes through FitRectKeepAspect and draws the wrapped
 * bitmap.
 */
#include "render/fitted_drawing.h"

#include "render/bitmap_image.h"

#include <QPainter>
#include <cmath>

namespace varno {

namespace {

int HalfRounded(double spare)
{
    // std::nearbyint follows the current rounding mode, which by default sends halves to even: 5
    // spare pixels give a margin of 2, and 7 give 4.
    return static_cast<int>(std::nearbyint(spare / 2.0));
}

} // namespace

QRect FitRectKeepAspect(QSize source, const QRect& destination)
{
    const int destinationWidth = destination.width();
    const int destinationHeight = destination.height();
    if (source.isEmpty() || destinationWidth <= 0 || destinationHeight <= 0)
        return destination;
    const double widthRatio = static_cast<double>(source.width()) / destinationWidth;
    const double heightRatio = static_cast<double>(source.height()) / destinationHeight;
    // The larger ratio marks the limiting side. A 400 x 100 source in a 200 x 200 area has ratios
    // 2 and 0.5, so the width is kept, and the margin is (200 - 100 / 2) / 2 = 75, which leaves a
    // height of 50.
    if (widthRatio >= heightRatio) {
        const int margin = HalfRounded(destinationHeight - source.height() / widthRatio);
        return QRect(destination.left(), destination.top() + margin, destinationWidth,
                     destinationHeight - 2 * margin);
    }
    const int margin = HalfRounded(destinationWidth - source.width() / heightRatio);
    return QRect(destination.left() + margin, destination.top(), destinationWidth - 2 * margin,
                 destinationHeight);
}

QRect DrawFitted(QPainter& painter, const Bitmap& bitmap, const QRect& area)
{
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return {};
    const QRect fitted = FitRectKeepAspect(QSize(bitmap.Width(), bitmap.Height()), area);
    painter.drawImage(fitted, WrapBitmap(bitmap));
    return fitted;
}

QRect DrawFitted(QPainter& painter, const Bitmap& bitmap)
{
    return DrawFitted(painter, bitmap,
                      painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : painter.window());
}

} // namespace varno
