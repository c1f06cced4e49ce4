// A test picture that changes everywhere from one frame to the next, as camera footage does, so the
// encoders search and code as much as they would on real content.
#pragma once

struct AVFrame;

namespace varno::bench {

// Paints picture number `index` into `picture` (YUV 4:2:0, any size): a drifting colour wave, textured
// shapes crossing it at different speeds and directions, and grain that differs in every frame.
void PaintMovingPicture(AVFrame& picture, int index);

} // namespace varno::bench
