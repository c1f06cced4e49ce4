/*
 * Builds a picture for a display surface from a bitmap. FitIntoArea places the bitmap in the area,
 * keeping its shape. The bitmap is scaled smoothly only when its size differs from the fit, then
 * converted to 32-bit RGB and copied row by row into a packed buffer. Returns null when the
 * bitmap, the area or the fit is empty.
 */
#include "fitted_display_image.h"

#include "player/display_fit.h"
#include "render/bitmap_image.h"

#include <cstring>

namespace varno::ui {

std::shared_ptr<DisplayImage> FittedDisplayImage(const Bitmap& picture, int areaWidth, int areaHeight)
{
    if (picture.Width() <= 0 || picture.Height() <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return nullptr;
    const DisplayRect fit =
        FitIntoArea(DisplayAspect(0, areaWidth, areaHeight, 1.0, picture.Width(), picture.Height()),
                    areaWidth, areaHeight);
    if (fit.Width <= 0 || fit.Height <= 0)
        return nullptr;
    QImage image = WrapBitmap(picture);
    if (image.width() != fit.Width || image.height() != fit.Height)
        image = image.scaled(fit.Width, fit.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    auto display = std::make_shared<DisplayImage>();
    display->AreaWidth = areaWidth;
    display->AreaHeight = areaHeight;
    display->Left = fit.Left;
    display->Top = fit.Top;
    display->Width = image.width();
    display->Height = image.height();
    // RGB32 has four bytes per pixel, so a stride of width × 4 packs the rows with no gap.
    display->Stride = image.width() * 4;
    display->Pixels.resize(static_cast<std::size_t>(display->Stride) * display->Height);
    for (int y = 0; y < display->Height; ++y)
        std::memcpy(display->Pixels.data() + static_cast<std::size_t>(y) * display->Stride,
                    image.constScanLine(y), static_cast<std::size_t>(display->Stride));
    return display;
}

} // namespace varno::ui
