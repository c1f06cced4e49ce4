// The blurred areas of a job drawn on one source picture: each rectangle blurred or pixelated where it
// lies inside the picture, at the times it covers. They go on before every other layer, so that a text or
// an image drawn over an area stays sharp and a name under it does not.
#pragma once

#include "media/bitmap.h"
#include "media/picture_planes.h"
#include "render/frame_edits.h"
#include "render/layer_position.h"

#include <cstdint>
#include <vector>

namespace varno {

// The part of `area` inside a `width` x `height` picture; empty when no pixel of it is.
PixelRect ClipToPicture(const BlurArea& area, int width, int height);

// Whether `area` covers the picture at `time` (µs of the source): From included, To excluded.
bool CoversTime(const BlurArea& area, std::int64_t time);

// A Gaussian-like blur of `rect` (inside the picture) from three box passes each way, reaching about
// `strength` pixels; the rectangle's edge pixels stand for the pixels beyond it, so nothing outside it
// changes or bleeds in.
void BlurRectangle(Bitmap& frame, PixelRect rect, int strength);

// `rect` (inside the picture) in blocks of `block` x `block` pixels, each the mean colour of its pixels.
// The blocks start at (originX, originY), the area's own corner, so a rectangle partly outside the picture
// keeps the grid it has when whole.
void PixelateRectangle(Bitmap& frame, PixelRect rect, int block, int originX, int originY);

// Every area of `areas` that covers `time`, in their order.
void ApplyBlurAreas(Bitmap& frame, const std::vector<BlurArea>& areas, std::int64_t time);

// The same drawn on the planes of a decoded 8-bit planar YUV picture (see planar_yuv.h), which spares the
// trip to a bitmap and back. The luma plane takes each rectangle as it is; a subsampled chroma plane takes
// every sample a pixel of the rectangle uses, blurred over a radius scaled down alike or pixelated in the
// luma blocks' grid, so that the picture comes within a few levels of the bitmap version's (the blur and
// the block means are linear, the colour conversion affine). False, with nothing drawn, for any other
// format.
bool ApplyBlurAreas(PicturePlanes& picture, const std::vector<BlurArea>& areas, std::int64_t time);

} // namespace varno
