// Drawing a decoded bitmap subtitle (DVD, Blu-ray, DVB) onto a picture: each of its rectangles scaled from
// the subtitle's own frame to the picture's size and blended through its palette's transparency. The
// conversion and the preview draw with the same function, so both show the same.
#pragma once

struct AVFrame;
struct AVSubtitle;

namespace varno {

// Blends the bitmap rectangles of `subtitle`, laid out on a frame of `frameWidth` x `frameHeight`, onto
// `picture` (planar 8-bit YUV, written in place; other formats are left as they are). Returns false when
// the picture's format cannot be drawn on.
bool BlendSubtitle(AVFrame& picture, const AVSubtitle& subtitle, int frameWidth, int frameHeight);

} // namespace varno
