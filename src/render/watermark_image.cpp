#include "render/watermark_image.h"

#include "render/blend_image.h"

#include <QImage>
#include <QString>

namespace varno {

void DrawWatermarkImage(Bitmap& frame, const JobRecord& job)
{
    if (job.WatermarkImage.empty())
        return;
    const QImage image(QString::fromStdString(job.WatermarkImage));
    if (image.isNull())
        return;
    BlendImage(frame, image, job.ImageX, job.ImageY, job.ImageAlpha, job.TransparentStyle);
}

} // namespace varno
