// The picture of a file without video: each channel's most recent sound as a white waveform in its own
// band on black.
#pragma once

#include "devices/display_surface.h"

#include <cstdint>
#include <vector>

namespace varno {

// Draws into `image` (its area and size already set, Width x Height covering the area) from the ring of
// interleaved samples whose next write position is `writeIndex`.
void DrawAudioPicture(DisplayImage& image, const std::vector<std::int16_t>& ring, int writeIndex,
                      int channels);

} // namespace varno
