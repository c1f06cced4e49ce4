/*
 * Scales signed 16-bit samples by volume/128 into the target, and copies the bytes unchanged at
 * full volume.
 */
#include "player/volume_mix.h"

#include <algorithm>
#include <cstring>

namespace varno {

void MixAtVolume(std::uint8_t* target, const std::uint8_t* source, int bytes, int volume)
{
    volume = std::clamp(volume, 0, 128);
    if (volume == 128) {
        std::memcpy(target, source, bytes);
        return;
    }
    const int samples = bytes / 2;
    for (int i = 0; i < samples; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, source + 2 * i, 2);
        // The product fits in int before the division: a sample of 1000 at volume 64 gives
        // 1000*64/128 = 500.
        const auto scaled = static_cast<std::int16_t>(sample * volume / 128);
        std::memcpy(target + 2 * i, &scaled, 2);
    }
    // A trailing odd byte cannot hold a whole sample, so it is zeroed.
    if (bytes % 2 != 0)
        target[bytes - 1] = 0;
}

} // namespace varno
