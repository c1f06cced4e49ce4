// The layers the benchmarks put on a job: a text of two lines, a logo with soft edges and all four picture
// effects, as command-line flags of the converter.
#pragma once

#include <string>
#include <vector>

namespace varno::bench {

// The description of the layers, for a benchmark's header.
inline constexpr const char* kLayersSummary =
    "text of two lines 28 pt, a 320x160 PNG logo with alpha, brightness 300, contrast 20, saturation 320, "
    "exposure 40";

// Where the logo lives in a program folder.
std::string LogoPath(const std::string& program);

// A 320x160 logo with soft edges, as a channel's mark usually is: opaque in the middle, fading out.
void WriteLogo(const std::string& path);

// Three blurred areas, as a screen recording's name, chat window and corner mark would be hidden.
inline constexpr const char* kBlursSummary =
    "three areas: 30x20 % blurred (strength 12), 25x40 % blurred (strength 24), 15x10 % pixelated (16)";

// The converter's flags for the text and the image (the logo at `logo`), for the four effects, and for the
// three blurred areas.
std::vector<std::string> WatermarkFlags(const std::string& logo);
std::vector<std::string> EffectFlags();
std::vector<std::string> BlurFlags();

} // namespace varno::bench
