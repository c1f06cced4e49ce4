// The sources the benchmarks work on: a moving picture with a tone sweep, written with the libraries once
// and kept in the temporary folder for later runs. The conversion benchmarks take 10 seconds of 1280x720
// H.264 at 25 frames per second with 48 kHz stereo AAC in an MP4, like a clip from a phone or a camera;
// other benchmarks describe clips of their own.
#pragma once

#include <cstdint>
#include <string>

namespace varno::bench {

inline constexpr int kFixtureWidth = 1280;
inline constexpr int kFixtureHeight = 720;
inline constexpr int kFixtureFrameRate = 25;
inline constexpr int kFixtureSampleRate = 48000;
inline constexpr double kFixtureSeconds = 10.0;

// How a generated clip is made. Give content that changes a new file name, so an older cached file is not
// reused.
struct ClipRecipe
{
    std::string FileName; // in the benchmarks' temporary folder
    const char* Container = "mp4";
    int Width = kFixtureWidth;
    int Height = kFixtureHeight;
    int FrameRate = kFixtureFrameRate;
    const char* VideoEncoder = "libx264";
    const char* VideoPreset = "veryfast"; // null for an encoder without presets
    std::int64_t VideoBitRate = 6000000;
    int KeyframeInterval = 2 * kFixtureFrameRate; // pictures
    const char* AudioEncoder = "aac";
    std::int64_t AudioBitRate = 192000;
    int SampleRate = kFixtureSampleRate;
    double Seconds = kFixtureSeconds;
};

// The clip's path, written first when it is missing (`written` tells which).
std::string BenchClip(const ClipRecipe& recipe, bool& written);

// The conversion benchmarks' source.
std::string BenchFixture(bool& written);

} // namespace varno::bench
