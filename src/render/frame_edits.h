// What the frame renderer draws on the frames of one job: blurred areas, picture effects, a text layer, an
// image layer, and the crop margins the editing previews outline. Plain values with no link dependency, so a
// job record can hold them without pulling in the renderer's libraries. The initial values change nothing.
#pragma once

#include "render/watermark_font.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varno {

// The values at which a picture effect leaves the frame as it is.
inline constexpr int kNeutralBrightness = 255;
inline constexpr int kNeutralContrast = 0;
inline constexpr int kNeutralSaturation = 255;
inline constexpr int kNeutralExposure = 0;

struct PictureEffects
{
    int Brightness = kNeutralBrightness; // 0...512
    int Contrast = kNeutralContrast;     // -100...100
    int Saturation = kNeutralSaturation; // 0...512
    int Exposure = kNeutralExposure;     // -255...512
    bool ProcessText = false;            // the effects also act on the drawn text
    bool ProcessImage = false;           // the effects also act on the blended image
};

struct TextLayer
{
    std::string Text; // UTF-8; empty = no text layer
    WatermarkFont Font;
    int X = 0; // top-left corner of the text, frame pixels
    int Y = 0;
};

struct ImageLayer
{
    std::string File; // path of the image file; empty = no image layer
    int X = 0;        // top-left corner of the image, frame pixels
    int Y = 0;
    int Alpha = 168;          // weight of the image in blend mode 1, 0...255
    int TransparentStyle = 1; // 1 = weighted blend; any other value = multiply blend
};

// Margins cut from the source picture, in source pixels (even).
struct CropMargins
{
    int Top = 0;
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
};

enum class BlurKind
{
    Gaussian,
    Pixelate,
};

inline constexpr int kDefaultBlurStrength = 12;
// A blurred area's To when it lasts to the end of the file.
inline constexpr std::int64_t kBlurToEnd = -1;

// A rectangle of the source picture made unreadable: blurred (Strength = how far, in pixels, the blur
// reaches) or pixelated (Strength = the side of a block), between two times of the source or always.
struct BlurArea
{
    int X = 0; // source pixels; the part outside the picture is not drawn
    int Y = 0;
    int W = 0;
    int H = 0;
    BlurKind Kind = BlurKind::Gaussian;
    int Strength = kDefaultBlurStrength;
    std::int64_t From = 0;        // µs of the source, from the start of the file
    std::int64_t To = kBlurToEnd; // µs of the source, excluded; kBlurToEnd = to the end

    bool operator==(const BlurArea&) const = default;
};

struct FrameEdits
{
    std::vector<BlurArea> Blurs;
    PictureEffects Effects;
    TextLayer Text;
    ImageLayer Image;
    CropMargins Crop;
};

// Whether the colour adjustment (brightness, contrast, saturation) would change a frame.
constexpr bool AdjustsColors(const PictureEffects& effects)
{
    return effects.Brightness != kNeutralBrightness || effects.Contrast != kNeutralContrast ||
           effects.Saturation != kNeutralSaturation;
}

// Whether the picture effects would change a frame.
constexpr bool HasPictureEffects(const PictureEffects& effects)
{
    return AdjustsColors(effects) || effects.Exposure != kNeutralExposure;
}

// Whether the renderer has anything to draw besides the blurred areas: effects, text or image, which
// need the picture as a bitmap.
inline bool HasBitmapLayers(const FrameEdits& edits)
{
    return HasPictureEffects(edits.Effects) || !edits.Text.Text.empty() || !edits.Image.File.empty();
}

// Whether the frame renderer would change a frame at all: blurred areas, effects, text or image. A job
// without any keeps its pictures as decoded and needs no per-frame hook. The crop margins are cut by the
// conversion, not drawn.
inline bool HasFrameEdits(const FrameEdits& edits)
{
    return !edits.Blurs.empty() || HasBitmapLayers(edits);
}

} // namespace varno
