#include "render/watermark_image_file.h"

#include <QImageReader>
#include <QString>

namespace varno {

namespace {

bool LargerThan(QSize size, QSize frame)
{
    return frame.isValid() && !frame.isEmpty() &&
           (size.width() > frame.width() || size.height() > frame.height());
}

// At least one pixel either way, also for a long thin image.
QSize FittedSize(QSize size, QSize frame)
{
    return size.scaled(frame, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Bounds for the readability check only: small, so that formats that can decode at a reduced scale
// do, while the whole file is still decoded.
constexpr QSize kCheckBounds(64, 64);

} // namespace

QImage ReadWatermarkImage(const std::string& path, QSize frame)
{
    QImageReader reader(QString::fromStdString(path));
    // Formats that know their size before decoding may decode straight at the smaller size.
    if (const QSize size = reader.size(); size.isValid() && LargerThan(size, frame))
        reader.setScaledSize(FittedSize(size, frame));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (LargerThan(image.size(), frame))
        image =
            image.scaled(FittedSize(image.size(), frame), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
}

bool CanReadWatermarkImage(const std::string& path)
{
    return !ReadWatermarkImage(path, kCheckBounds).isNull();
}

} // namespace varno
