#include "render/picture_effects.h"

#include "render/color_tables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace varno {

namespace {

// For every grey level the whole mapping of a channel byte, saturation, brightness and contrast
// together: 64 KiB built once per frame, after which a pixel costs one division and three reads.
std::vector<std::uint8_t> ChannelMapsByGrey(int brightness, int contrast, int saturation)
{
    const SaturationTables saturationTables = MakeSaturationTables(saturation);
    const ByteTable levels = BrightnessContrastTable(brightness, contrast);
    std::vector<std::uint8_t> maps(256 * 256);
    for (int grey = 0; grey < 256; ++grey) {
        std::uint8_t* map = maps.data() + grey * 256;
        for (int h = 0; h < 256; ++h)
            map[h] = levels[std::clamp(saturationTables.GreyOffset[grey] + saturationTables.Gain[h], 0, 255)];
    }
    return maps;
}

} // namespace

void AdjustColors(Bitmap& frame, int brightness, int contrast, int saturation)
{
    const std::vector<std::uint8_t> maps = ChannelMapsByGrey(brightness, contrast, saturation);
    const int width = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const unsigned grey = (pixel[0] + pixel[1] + pixel[2]) / 3u;
            const std::uint8_t* map = maps.data() + grey * 256;
            pixel[0] = map[pixel[0]];
            pixel[1] = map[pixel[1]];
            pixel[2] = map[pixel[2]];
        }
    }
}

void ExposureCurve(Bitmap& frame, int exposure)
{
    const ByteTable table = ExposureTable(exposure);
    const int rowBytes = frame.Width() * 3;
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* byte = frame.Row(y);
        for (int i = 0; i < rowBytes; ++i)
            byte[i] = table[byte[i]];
    }
}

void ApplyPictureEffects(Bitmap& frame, const PictureEffects& effects)
{
    if (AdjustsColors(effects))
        AdjustColors(frame, effects.Brightness, effects.Contrast, effects.Saturation);
    if (effects.Exposure != kNeutralExposure)
        ExposureCurve(frame, effects.Exposure);
}

} // namespace varno
