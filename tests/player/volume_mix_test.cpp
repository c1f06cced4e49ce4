/*
 * Checks that MixAtVolume scales 16-bit samples by volume / 128. Volumes above 128 act as full
 * volume, and zero or below gives silence. The output starts filled with 12345, so every sample
 * must be written.
 */
#include "player/volume_mix.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace varno {
namespace {

std::vector<std::int16_t> Mixed(const std::vector<std::int16_t>& samples, int volume)
{
    std::vector<std::int16_t> out(samples.size(), 12345);
    // The length is passed in bytes: two per 16-bit sample.
    MixAtVolume(reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(samples.data()), static_cast<int>(samples.size() * 2),
                volume);
    return out;
}

TEST(VolumeMix, ScalesEverySampleByTheVolumeOver128)
{
    const std::vector<std::int16_t> samples{1000, -1000, 32767, -32768, 1, 0};
    const struct
    {
        int Volume;
        std::vector<std::int16_t> Expected;
    } cases[] = {
        {128, samples},
        {200, samples}, // above the top: full volume
        {64, {500, -500, 16383, -16384, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0}},
        {-5, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Volume);
        EXPECT_EQ(Mixed(samples, c.Volume), c.Expected);
    }
}

} // namespace
} // namespace varno
