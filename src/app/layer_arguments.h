// The values of the command line's picture-effect and watermark flags, read as the effect dialog's
// controls would hold them.
#pragma once

#include "render/edit_ranges.h"
#include "render/layer_position.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace varno {

// A whole number within `range`.
std::optional<int> ParseNumberIn(std::string_view text, EditRange range);

// "#RRGGBB" (hexadecimal digits in either case) as 0xRRGGBB.
std::optional<std::uint32_t> ParseColourArgument(std::string_view text);

// "X,Y": two whole percentages of the picture's width and height, 0...100 each.
std::optional<PercentPosition> ParsePercentArgument(std::string_view text);

// Text that is not empty and is valid UTF-8.
bool IsUtf8Text(std::string_view text);

} // namespace varno
