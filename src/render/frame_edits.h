// What the frame renderer draws on the frames of one job: picture effects, a text layer, an image layer,
// and the crop margins the editing previews outline. Plain values with no link dependency, so a job
// record can hold them without pulling in the renderer's libraries. The initial values change nothing.
#pragma once

#include "render/watermark_font.h"

#include <string>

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

struct FrameEdits
{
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

// Whether the frame renderer would change a frame at all: effects, text or image. A job without any
// keeps its pictures as decoded and needs no per-frame hook. The crop margins are cut by the conversion,
// not drawn.
inline bool HasFrameEdits(const FrameEdits& edits)
{
    return HasPictureEffects(edits.Effects) || !edits.Text.Text.empty() || !edits.Image.File.empty();
}

} // namespace varno
