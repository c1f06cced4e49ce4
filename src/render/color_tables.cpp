#include "render/color_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varno {

namespace {

std::uint8_t ClampToByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Rounded to the nearest integer with halves to even, clamped before the conversion so that no value
// is out of an integer's range.
std::uint8_t RoundToByte(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

} // namespace

ByteTable ContrastTable(int contrast)
{
    // At 100 the factor 1 / cos(pi / 2) would be infinite; 99 is the steepest curve.
    const int steepness = std::min(std::clamp(contrast, -100, 100), 99);
    // The flattening side keeps its rounded constant: the tables must come out the same level for level.
    const double factor =
        steepness > 0 ? 1.0 / std::cos(steepness * std::numbers::pi / 200.0) : std::cos(steepness * 0.015708);
    ByteTable table;
    for (int i = 0; i < 256; ++i)
        table[i] = RoundToByte((i - 170) * factor + 170);
    return table;
}

ByteTable BrightnessContrastTable(int brightness, int contrast)
{
    const int gain = std::clamp(brightness, 0, 512);
    const ByteTable contrastTable = ContrastTable(contrast);
    ByteTable table;
    for (int j = 0; j < 256; ++j)
        table[j] = contrastTable[ClampToByte(((256 - gain) + gain * j) / 256)];
    return table;
}

SaturationTables MakeSaturationTables(int saturation)
{
    const auto gain = static_cast<std::uint32_t>(std::clamp(saturation, 0, 512));
    SaturationTables tables;
    for (int t = 0; t < 256; ++t) {
        tables.Gain[t] = static_cast<int>((gain * static_cast<std::uint32_t>(t + 1)) >> 8);
        tables.GreyOffset[t] = t - tables.Gain[t];
    }
    return tables;
}

ByteTable ExposureTable(int exposure)
{
    const double strength = std::clamp(exposure, -255, 512);
    ByteTable table;
    for (int i = 0; i < 256; ++i) {
        const double t = (i / -128.0) * (strength / 128.0);
        const auto lift = static_cast<std::int64_t>(std::nearbyint((1.0 - std::exp(t)) * 256.0));
        const std::int64_t rest = 255 - i;
        const std::int64_t level = strength >= 0 ? i + ((lift * rest) >> 8) : i - (((-lift) * rest) >> 8);
        table[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 255));
    }
    return table;
}

} // namespace varno
