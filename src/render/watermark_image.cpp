#include "render/watermark_image.h"

#include "render/blend_image.h"

#include <QImage>
#include <QString>

namespace varno {

void DrawWatermarkImage(Bitmap& frame, const ImageLayer& layer)
{
    if (layer.File.empty())
        return;
    const QImage image(QString::fromStdString(layer.File));
    if (image.isNull())
        return;
    BlendImage(frame, image, layer.X, layer.Y, layer.Alpha, layer.TransparentStyle);
}

} // namespace varno
