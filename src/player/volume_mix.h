// Sound at the player's volume.
#pragma once

#include <cstdint>

namespace varno {

// Writes `bytes` bytes of signed 16-bit samples from `source` into `target` at volume/128 (128 copies,
// 0 is silence).
void MixAtVolume(std::uint8_t* target, const std::uint8_t* source, int bytes, int volume);

} // namespace varno
