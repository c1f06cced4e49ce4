// The source the conversion benchmark converts: 10 seconds of 1280x720 H.264 at 25 frames per second
// with 48 kHz stereo AAC in an MP4, like a clip from a phone or a camera. It is written with the
// libraries once and kept in the temporary folder for later runs.
#pragma once

#include <string>

namespace varno::bench {

inline constexpr int kFixtureWidth = 1280;
inline constexpr int kFixtureHeight = 720;
inline constexpr int kFixtureFrameRate = 25;
inline constexpr int kFixtureSampleRate = 48000;
inline constexpr double kFixtureSeconds = 10.0;

// The fixture's path, written first when it is missing (`written` tells which).
std::string BenchFixture(bool& written);

} // namespace varno::bench
