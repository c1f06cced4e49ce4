// The frame renderer: a job's blurred areas, picture effects, text watermark and image watermark drawn on
// one frame.
// Previews and the conversion call it for every frame, with the frame's canvas lock held.
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

#include <array>
#include <cstdint>

namespace varno {

enum class RenderLayer
{
    Text,
    Image,
    Effects
};

// The order of the three layers. A layer before the effects is changed by them; a layer after them is
// drawn untouched on top:
//   ProcessText  ProcessImage  order
//   true         false         text, effects, image
//   false        true          image, effects, text
//   true         true          text, image, effects
//   false        false         effects, text, image
std::array<RenderLayer, 3> LayerOrder(bool processText, bool processImage);

// Draws the blurred areas of `edits` that cover `sourceTime` (µs of the source, from the start of the
// file) on `frame`, then the layers in their order. Without areas, neutral effects with no text and no
// image leave the frame untouched; the crop margins are not drawn.
void RenderFrame(Bitmap& frame, const FrameEdits& edits, std::int64_t sourceTime);

// RenderFrame without the blurred areas: the layers alone, on a picture whose areas were drawn on its
// planes before it became a bitmap.
void RenderLayers(Bitmap& frame, const FrameEdits& edits);

} // namespace varno
