// The lookup tables of the picture effects. Each effect builds its tables from its values and then maps
// every channel byte through them, so the per-pixel work is a few table reads.
//
// Arguments outside the effects' ranges (brightness 0...512, contrast -100...100, saturation 0...512,
// exposure -255...512) act as the nearest end of the range.
#pragma once

#include <array>
#include <cstdint>

namespace varno {

using ByteTable = std::array<std::uint8_t, 256>;

// K: contrast around the level 170.
ByteTable ContrastTable(int contrast);

// L: brightness gain followed by the contrast table K.
ByteTable BrightnessContrastTable(int brightness, int contrast);

// G and D of the saturation: a channel byte h of a pixel whose grey level is `grey` becomes
// D[grey] + G[h] before clamping.
struct SaturationTables
{
    std::array<int, 256> Gain{};       // G
    std::array<int, 256> GreyOffset{}; // D
};
SaturationTables MakeSaturationTables(int saturation);

// E: the exposure curve; 0 and 255 stay fixed.
ByteTable ExposureTable(int exposure);

} // namespace varno
