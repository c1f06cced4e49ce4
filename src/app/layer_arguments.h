// The values of the command line's picture-effect and watermark flags, read as the effect dialog's
// controls would hold them.
#pragma once

#include "render/edit_ranges.h"
#include "render/frame_edits.h"
#include "render/layer_position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

// A whole number within `range`.
std::optional<int> ParseNumberIn(std::string_view text, EditRange range);

// "#RRGGBB" (hexadecimal digits in either case) as 0xRRGGBB.
std::optional<std::uint32_t> ParseColourArgument(std::string_view text);

// "X,Y": two whole percentages of the picture's width and height, 0...100 each.
std::optional<PercentPosition> ParsePercentArgument(std::string_view text);

// A blurred area as the command line gives it: the rectangle in percent of each file's picture.
struct BlurRequest
{
    PercentRect Rect;
    BlurKind Kind = BlurKind::Gaussian;
    int Strength = kDefaultBlurStrength;
    std::int64_t From = 0;
    std::int64_t To = kBlurToEnd;

    bool operator==(const BlurRequest&) const = default;
};

// "X,Y,W,H[,pixelate|blur][,STRENGTH][,FROM-TO]": the corner 0...100 percent, the sides 1...100 percent,
// the strength within kBlurStrengthRange, the times as ParseTimeArgument reads them, TO after FROM or left
// out (to the end). A corner at 100 percent is read: whether the rectangle then lies outside the picture
// is BlurOutsideText's to say, with its own message.
std::optional<BlurRequest> ParseBlurArgument(std::string_view text);

// Why the rectangle has no pixel inside any picture (its corner at the right or bottom edge); nothing when
// it has.
std::optional<std::string> BlurOutsideText(const BlurRequest& blur);

// The area in pixels of a `width` x `height` picture.
BlurArea BlurAreaInPixels(const BlurRequest& blur, int width, int height);

// Text that is not empty and is valid UTF-8.
bool IsUtf8Text(std::string_view text);

} // namespace varno
