// Deinterlacing one picture at a time: every second line is rebuilt from its neighbours by the
// (-1 4 2 4 -1)/8 low-pass of the post-processing filter's "fd" mode, so no picture is held back and
// the picture count and times stay as they are.
#pragma once

#include "engine/video/picture_filter_graph.h"

namespace varno {

class Deinterlacer
{
public:
    // Makes `result` (blank) the deinterlaced `picture`, with its properties. False, with `result` left
    // blank, when pictures of this size and pixel format cannot be deinterlaced.
    bool Deinterlace(const AVFrame& picture, AVFrame& result);

private:
    PictureFilterGraph graph_;
    // The shape the last build failed for, so a stream of such pictures does not rebuild each time.
    PictureSource refused_;
};

} // namespace varno
