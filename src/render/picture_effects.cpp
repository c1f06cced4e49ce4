#include "render/picture_effects.h"

#include "render/color_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace varno {

namespace {

// For every grey level the whole mapping of a channel byte: saturation, brightness and contrast, then
// the exposure curve. 64 KiB, after which a pixel costs one division and three reads whatever the effects,
// so the two effects share one pass over the frame. An exposure of 0 maps every level to itself.
class ChannelMaps
{
public:
    // The maps for these values: built when they differ from the last ones asked for on this thread.
    // Each thread keeps its own, so jobs rendering at once on their threads share nothing; the values of
    // a job stay the same from frame to frame, so the maps are built once per job.
    static const std::uint8_t* For(int brightness, int contrast, int saturation, int exposure)
    {
        thread_local ChannelMaps cache;
        const std::array<int, 4> values{brightness, contrast, saturation, exposure};
        if (cache.maps_.empty() || cache.values_ != values)
            cache.Build(values);
        return cache.maps_.data();
    }

private:
    void Build(const std::array<int, 4>& values)
    {
        const auto [brightness, contrast, saturation, exposure] = values;
        const SaturationTables saturationTables = MakeSaturationTables(saturation);
        const ByteTable levels = BrightnessContrastTable(brightness, contrast);
        const ByteTable exposed = ExposureTable(exposure);
        maps_.resize(256 * 256);
        for (int grey = 0; grey < 256; ++grey) {
            std::uint8_t* map = maps_.data() + grey * 256;
            for (int h = 0; h < 256; ++h)
                map[h] = exposed[levels[std::clamp(
                    saturationTables.GreyOffset[grey] + saturationTables.Gain[h], 0, 255)]];
        }
        values_ = values;
    }

    std::array<int, 4> values_{};
    std::vector<std::uint8_t> maps_;
};

void MapPixels(Bitmap& frame, const std::uint8_t* maps)
{
    const int width = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            // All three read before any is written: the maps are bytes too, so a write would otherwise
            // make the compiler read the pixel again.
            const unsigned b = pixel[0], g = pixel[1], r = pixel[2];
            const std::uint8_t* map = maps + (b + g + r) / 3u * 256;
            pixel[0] = map[b];
            pixel[1] = map[g];
            pixel[2] = map[r];
        }
    }
}

// Eight bytes read and written at once: byte by byte, every write could change the table as far as the
// compiler knows, and the next read would have to wait for it.
void MapBytes(std::uint8_t* bytes, int count, const ByteTable& table)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        std::uint64_t mapped = 0;
        for (int k = 0; k < 8; ++k)
            mapped |= std::uint64_t{table[(word >> (8 * k)) & 0xFF]} << (8 * k);
        std::memcpy(bytes + i, &mapped, sizeof mapped);
    }
    for (; i < count; ++i)
        bytes[i] = table[bytes[i]];
}

} // namespace

void AdjustColors(Bitmap& frame, int brightness, int contrast, int saturation)
{
    MapPixels(frame, ChannelMaps::For(brightness, contrast, saturation, kNeutralExposure));
}

void ExposureCurve(Bitmap& frame, int exposure)
{
    const ByteTable table = ExposureTable(exposure);
    const int rowBytes = frame.Width() * 3;
    for (int y = 0; y < frame.Height(); ++y)
        MapBytes(frame.Row(y), rowBytes, table);
}

void ApplyPictureEffects(Bitmap& frame, const PictureEffects& effects)
{
    if (AdjustsColors(effects))
        MapPixels(frame, ChannelMaps::For(effects.Brightness, effects.Contrast, effects.Saturation,
                                          effects.Exposure));
    else if (effects.Exposure != kNeutralExposure)
        ExposureCurve(frame, effects.Exposure);
}

} // namespace varno
