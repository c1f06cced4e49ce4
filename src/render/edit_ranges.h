// The values the effect dialog offers for a job's picture effects and watermarks, so that every place
// that takes them from a user (the dialog's controls, the command line) offers the same.
#pragma once

namespace varno {

struct EditRange
{
    int Least = 0;
    int Most = 0;

    constexpr bool Holds(int value) const { return value >= Least && value <= Most; }
};

inline constexpr EditRange kBrightnessRange{0, 512};
inline constexpr EditRange kContrastRange{-100, 100};
inline constexpr EditRange kSaturationRange{0, 512};
inline constexpr EditRange kExposureRange{-255, 512};
inline constexpr EditRange kFontSizeRange{7, 70};         // points
inline constexpr EditRange kImageAlphaRange{0, 255};      // weight of the image in blend mode 1
inline constexpr EditRange kPositionPercentRange{0, 100}; // of the picture's width or height
inline constexpr EditRange kBlurStrengthRange{2, 64};     // pixels: reach of a blur, side of a block

} // namespace varno
