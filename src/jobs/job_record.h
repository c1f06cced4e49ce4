// The per-job record: everything the user set for one file of the job list (trim, crop, zoom, picture
// effects, watermark). One record belongs to one row of the list and lives exactly as long as it; the
// editing dialogs write it, the run and the frame renderer read it. The initial values are those of a
// freshly added file.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// Style bits of a watermark font; combine with |.
enum class FontStyle : unsigned
{
    Bold = 1u << 0,
    Italic = 1u << 1,
    Underline = 1u << 2,
    StrikeOut = 1u << 3,
};
constexpr unsigned StyleBits(FontStyle style)
{
    return static_cast<unsigned>(style);
}
constexpr unsigned operator|(FontStyle a, FontStyle b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}
constexpr unsigned operator|(unsigned bits, FontStyle style)
{
    return bits | static_cast<unsigned>(style);
}
constexpr bool HasStyle(unsigned bits, FontStyle style)
{
    return (bits & static_cast<unsigned>(style)) != 0;
}

// The font of the text watermark. The name is kept as the user chose it; drawing matches it to an
// installed font.
struct WatermarkFont
{
    std::string Name = "MS Sans Serif";
    int Size = 8;            // typographic points of the display (96 pixels per inch)
    std::uint32_t Color = 0; // 0xRRGGBB
    unsigned Style = 0;      // FontStyle bits

    bool operator==(const WatermarkFont&) const = default;
};

// The values at which a picture effect leaves the frame as it is.
inline constexpr int kNeutralBrightness = 255;
inline constexpr int kNeutralContrast = 0;
inline constexpr int kNeutralSaturation = 255;
inline constexpr int kNeutralExposure = 0;

struct JobRecord
{
    int BatchIndex = 0;          // position among the files chosen together in one open dialog
    std::string SourceFile;      // full path
    std::string DestFile;        // output path; recomputed by the run
    int DurationSec = 0;         // source duration in whole seconds
    std::int64_t TrimStart = 0;  // µs
    std::int64_t TrimLength = 0; // µs; 0 = to the end
    std::string Zoom = "lbox";   // "full", "lbox", "pan" or "center"

    // Margins cut from the source picture, in source pixels (even).
    int CropTop = 0;
    int CropLeft = 0;
    int CropBottom = 0;
    int CropRight = 0;
    // The same margins in the crop dialog's own scale.
    int CropTopView = 0;
    int CropLeftView = 0;
    int CropBottomView = 0;
    int CropRightView = 0;

    std::string WatermarkText;
    WatermarkFont TextFont;
    int TextX = 0; // top-left corner of the text, frame pixels
    int TextY = 0;
    int TextHorzPos = 0; // the effect dialog's slider positions for the text
    int TextVertPos = 0;

    std::string WatermarkImage; // path of the image file
    int ImageX = 0;             // top-left corner of the image, frame pixels
    int ImageY = 0;
    int ImageHorzPos = 0; // the effect dialog's slider positions for the image
    int ImageVertPos = 0;
    int ImageAlpha = 168;     // weight of the image in blend mode 1, 0...255
    int TransparentStyle = 1; // 1 = weighted blend; any other value = multiply blend

    int Brightness = kNeutralBrightness; // 0...512
    int Contrast = kNeutralContrast;     // -100...100
    int Saturation = kNeutralSaturation; // 0...512
    int Exposure = kNeutralExposure;     // -255...512
    bool ProcessText = false;            // the effects also act on the drawn text
    bool ProcessImage = false;           // the effects also act on the blended image
};

// Whether the picture effects of `record` would change a frame.
bool HasPictureEffects(const JobRecord& record);

// Whether the frame renderer would change a frame of this job at all: effects, text or image. A job
// without any keeps its pictures as decoded and needs no per-frame hook.
bool HasFrameEdits(const JobRecord& record);

} // namespace varno
