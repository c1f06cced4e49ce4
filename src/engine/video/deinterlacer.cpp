#include "engine/video/deinterlacer.h"

namespace varno {

bool Deinterlacer::Deinterlace(const AVFrame& picture, AVFrame& result)
{
    const PictureSource source = SourceOf(picture, PictureSource{});
    if (!graph_.IsOpen() || !SameShape(source, graph_.Source())) {
        if (SameShape(source, refused_))
            return false;
        // Without format conversions the filter refuses what it cannot take instead of converting
        // the picture there and back.
        const bool built = graph_.Open(source, picture.format, false, {}) >= 0 &&
                           graph_.Append("pp", "subfilters=fd") >= 0 && graph_.Finish({}) >= 0;
        if (!built) {
            refused_ = source;
            return false;
        }
        refused_ = PictureSource{};
    }
    if (graph_.Push(&picture) < 0 || graph_.Pull(result) < 0) {
        graph_.Close();
        return false;
    }
    av_frame_copy_props(&result, &picture);
    return true;
}

} // namespace varno
