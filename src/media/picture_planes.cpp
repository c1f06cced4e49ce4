/*
 * Copies the first four plane pointers and line strides, the format and the size out of a frame,
 * without taking or copying its buffers.
 */
#include "media/picture_planes.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

namespace varno {

PicturePlanes PlanesOf(AVFrame& picture)
{
    PicturePlanes planes;
    std::copy_n(picture.data, planes.Data.size(), planes.Data.begin());
    std::copy_n(picture.linesize, planes.Linesize.size(), planes.Linesize.begin());
    planes.Format = picture.format;
    planes.Width = picture.width;
    planes.Height = picture.height;
    return planes;
}

} // namespace varno
