// The frame-size text "WxH": what counts as one, and the even-size rule every encoder of planar 4:2:0
// pictures needs. Shared by the frame-size field and the command-line converter, so a stored size is
// corrected the same way wherever a run starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

struct FrameSizeText
{
    int Width = 0;
    int Height = 0;
};

// Plain digits on both sides of the last "x" (a sign never makes a negative size); nothing otherwise.
std::optional<FrameSizeText> ParseFrameSizeText(std::string_view text);

// A size text with an odd or zero side, made even (an odd side rounds down, 0 and 1 become 2); nothing
// when the text is already even or names no size.
std::optional<std::string> EvenFrameSizeText(std::string_view text);

// What the user is told when a size was made even.
std::string EvenFrameSizeMessage(const std::string& corrected);

} // namespace varno
