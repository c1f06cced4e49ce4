#include "jobs/zoom_modes.h"

#include "base/text_rules.h"

#include <cstdint>

namespace varno {

namespace {

std::string Size(int width, int height, char separator)
{
    return std::to_string(width) + separator + std::to_string(height);
}

int EvenDown(int value)
{
    return value - value % 2;
}

void SetCrops(OutputOptions& output, const CropBands& margins)
{
    output.CropTop = margins.Top;
    output.CropBottom = margins.Bottom;
    output.CropLeft = margins.Left;
    output.CropRight = margins.Right;
}

void Stretch(FrameSize target, OutputOptions& output)
{
    output.FrameSize = Size(target.Width, target.Height, 'x');
    output.AspectRatio = Size(target.Width, target.Height, ':');
}

// "full": the whole kept picture stretched to the target.
std::string Full(const CropBands& margins, FrameSize target, OutputOptions& output)
{
    if (margins.Any())
        SetCrops(output, margins);
    Stretch(target, output);
    return {};
}

// "lbox": the kept picture scaled to fit inside the target and padded with black bars to its size. The
// bars are worked out from the kept picture, so a cropped picture keeps its proportions too.
std::string Letterbox(const CropBands& margins, int keptWidth, int keptHeight, FrameSize target,
                      OutputOptions& output)
{
    // The source is wider than the target when keptWidth / target.Width exceeds keptHeight / target.Height;
    // worked out in integers so that sizes of the same shape compare equal.
    const std::int64_t wide = std::int64_t{keptWidth} * target.Height;
    const std::int64_t high = std::int64_t{keptHeight} * target.Width;
    int padTop = 0;
    int padLeft = 0;
    if (wide > high) {
        const auto fittedHeight = static_cast<int>(std::int64_t{keptHeight} * target.Width / keptWidth);
        padTop = (target.Height - 2 * (fittedHeight / 2)) / 4 * 2;
    } else if (wide < high) {
        const auto fittedWidth = static_cast<int>(std::int64_t{keptWidth} * target.Height / keptHeight);
        padLeft = (target.Width - 2 * (fittedWidth / 2)) / 4 * 2;
    }
    const int innerWidth = target.Width - 2 * padLeft;
    const int innerHeight = target.Height - 2 * padTop;
    output.AspectRatio = Size(innerWidth, innerHeight, ':');
    const std::string pad =
        "pad=" + Size(target.Width, target.Height, ':') + ":" + Size(padLeft, padTop, ':');
    if (!margins.Any()) {
        output.FrameSize = Size(innerWidth, innerHeight, 'x');
        return pad;
    }
    // The library's crop filter takes the kept size first, so its arguments are named.
    return "crop=w=" + std::to_string(keptWidth) + ":h=" + std::to_string(keptHeight) +
           ":x=" + std::to_string(margins.Left) + ":y=" + std::to_string(margins.Top) +
           ",scale=" + Size(innerWidth, innerHeight, ':') + "," + pad;
}

// "pan": an even band cut from both sides of the longer dimension of the kept picture, so what remains is
// as close to 4:3 as even numbers allow, then stretched to the target. (Cutting (SW/SH - 4/3) x SW, half a
// side, over-cuts: a 1920x1080 picture would lose 426 a side and keep one narrower than it is tall.)
std::string PanAndScan(const CropBands& margins, int keptWidth, int keptHeight, FrameSize target,
                       OutputOptions& output)
{
    const std::int64_t wide = std::int64_t{keptWidth} * 3;
    const std::int64_t high = std::int64_t{keptHeight} * 4;
    CropBands crops = margins;
    if (wide > high) {
        const int band = EvenDown(static_cast<int>((wide - high) / 3 / 2));
        crops.Left += band;
        crops.Right += band;
    } else if (wide < high) {
        const int band = EvenDown(static_cast<int>((high - wide) / 4 / 2));
        crops.Top += band;
        crops.Bottom += band;
    }
    SetCrops(output, crops);
    Stretch(target, output);
    return {};
}

} // namespace

std::string_view ZoomModeOf(std::string_view value)
{
    if (SameText(value, "full"))
        return "full";
    if (SameText(value, "pan"))
        return "pan";
    return "lbox";
}

std::string ApplyZoom(std::string_view mode, const CropBands& margins, int sourceWidth, int sourceHeight,
                      FrameSize target, OutputOptions& output)
{
    if (target.Width <= 0 || target.Height <= 0)
        return {};
    CropBands bands = margins;
    int keptWidth = sourceWidth - bands.Left - bands.Right;
    int keptHeight = sourceHeight - bands.Top - bands.Bottom;
    if (bands.Top < 0 || bands.Bottom < 0 || bands.Left < 0 || bands.Right < 0 || keptWidth <= 0 ||
        keptHeight <= 0) {
        bands = {};
        keptWidth = sourceWidth;
        keptHeight = sourceHeight;
    }
    const std::string_view zoom = ZoomModeOf(mode);
    if (zoom == "full" || sourceWidth <= 0 || sourceHeight <= 0)
        return Full(bands, target, output);
    if (zoom == "pan")
        return PanAndScan(bands, keptWidth, keptHeight, target, output);
    return Letterbox(bands, keptWidth, keptHeight, target, output);
}

} // namespace varno
