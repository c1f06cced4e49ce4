// The frame renderer: a job's picture effects, text watermark and image watermark drawn on one frame.
// Previews and the conversion call it for every frame, with the frame's canvas lock held.
#pragma once

#include "jobs/job_record.h"
#include "media/bitmap.h"

#include <array>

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

// Draws the layers of `job` on `frame` in their order. A job with neutral effects and no text or image
// leaves the frame untouched.
void RenderFrame(Bitmap& frame, const JobRecord& job);

} // namespace varno
