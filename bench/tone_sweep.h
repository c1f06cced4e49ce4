// Test sound that keeps an audio encoder busy across the whole band: a tone sweeping up through the
// audible range on the left and down on the right.
#pragma once

#include <cstdint>

namespace varno::bench {

// Writes `count` samples of each channel, starting at sample `first`, for a sweep lasting `seconds`
// at `rate` samples per second.
void FillToneSweep(float* left, float* right, int count, std::int64_t first, int rate, double seconds);

} // namespace varno::bench
