#include "render/watermark_image.h"

#include "render/blend_image.h"
#include "render/file_stamp.h"
#include "render/watermark_image_file.h"

#include <QImage>
#include <optional>

namespace varno {

namespace {

// The image of the last file this thread blended, prepared for its frame size. A job blends the same
// file on every frame: it is read and prepared once, and again only when the file changes (its stamp)
// or the frames change size. Each thread keeps its own, so jobs rendering at once share nothing.
class PreparedImage
{
public:
    static const QImage& Of(const std::string& path, QSize frame)
    {
        thread_local PreparedImage cache;
        const std::optional<FileStamp> stamp = StampOf(path);
        if (!stamp) {
            cache = {};
            return cache.image_;
        }
        if (!cache.settled_ || cache.path_ != path || cache.stamp_ != *stamp || cache.frame_ != frame) {
            // Judged before reading: what is read then belongs to this stamp, or to a later write that
            // changes it.
            cache.settled_ = Settled(*stamp);
            cache.path_ = path;
            cache.stamp_ = *stamp;
            cache.frame_ = frame;
            cache.image_ = ReadWatermarkImage(path, frame);
        }
        return cache.image_;
    }

private:
    std::string path_;
    FileStamp stamp_;
    QSize frame_;
    bool settled_ = false;
    QImage image_;
};

} // namespace

void DrawWatermarkImage(Bitmap& frame, const ImageLayer& layer)
{
    if (layer.File.empty())
        return;
    const QImage& image = PreparedImage::Of(layer.File, QSize(frame.Width(), frame.Height()));
    if (image.isNull())
        return;
    BlendImage(frame, image, layer.X, layer.Y, layer.Alpha, layer.TransparentStyle);
}

} // namespace varno
