/*
 * Reads "WxH" frame-size text as a width and height, and rewrites a size whose side is odd or zero
 * as an even one. ParseFrameSizeText splits at the last 'x' and accepts only digit runs on each
 * side. EvenFrameSizeText builds on it and returns text only when a side changed.
 * EvenFrameSizeMessage wraps that text for the user.
 */
#include "profiles/frame_size_text.h"

#include "base/text_rules.h"

namespace varno {

namespace {

std::optional<int> SizePart(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return ParseInteger(text);
}

int EvenAtLeastTwo(int value)
{
    // Dropping the remainder rounds an odd side down: 7 gives 6, and 1 gives 0, which the next
    // line turns into 2.
    value -= value % 2;
    return value == 0 ? 2 : value;
}

} // namespace

std::optional<FrameSizeText> ParseFrameSizeText(std::string_view text)
{
    // A text with two 'x' still fails, because the left part then holds an 'x' that SizePart
    // refuses: "1x2x3" gives nothing.
    const std::size_t x = text.find_last_of('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = SizePart(text.substr(0, x));
    const std::optional<int> height = SizePart(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return FrameSizeText{*width, *height};
}

std::optional<std::string> EvenFrameSizeText(std::string_view text)
{
    const std::optional<FrameSizeText> size = ParseFrameSizeText(text);
    if (!size)
        return std::nullopt;
    const int width = EvenAtLeastTwo(size->Width);
    const int height = EvenAtLeastTwo(size->Height);
    if (width == size->Width && height == size->Height)
        return std::nullopt;
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string EvenFrameSizeMessage(const std::string& corrected)
{
    return "Frame Size must be a multiple of 2.\nThe correct value:" + corrected;
}

} // namespace varno
