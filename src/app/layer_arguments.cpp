/*
 * Reads the command line's colour, position and blur values into checked values, giving nothing
 * for any text that breaks a rule. Whole numbers go through ParseNumberIn, each with its own
 * range. Lists are split by SplitList, and their items are read in a fixed order. A blur request
 * stays in percent until BlurAreaInPixels turns it into pixels for one picture's size;
 * BlurOutsideText separately tells whether its corner lies on the right or bottom edge.
 */
#include "app/layer_arguments.h"

#include "base/text_rules.h"
#include "base/time_argument.h"

#include <QByteArray>
#include <QString>
#include <charconv>

namespace varno {

std::optional<int> ParseNumberIn(std::string_view text, EditRange range)
{
    // The number is read first, then checked against the range: "150" with range 0...100 gives
    // nothing.
    const std::optional<int> number = ParseInteger(text);
    if (!number || !range.Holds(*number))
        return std::nullopt;
    return number;
}

std::optional<std::uint32_t> ParseColourArgument(std::string_view text)
{
    // Exactly '#' and six characters: "#ff8000" passes this check, "#f80" does not.
    if (text.size() != 7 || text.front() != '#')
        return std::nullopt;
    std::uint32_t colour = 0;
    const char* digits = text.data() + 1;
    const char* end = text.data() + text.size();
    // from_chars stops quietly at the first character that is not a digit: each of the six must be one.
    for (const char* digit = digits; digit != end; ++digit) {
        if (std::string_view("0123456789abcdefABCDEF").find(*digit) == std::string_view::npos)
            return std::nullopt;
    }
    // The loop has checked all six characters, so the whole text is read: "#ff8000" gives
    // 0xFF8000.
    std::from_chars(digits, end, colour, 16);
    return colour;
}

std::optional<PercentPosition> ParsePercentArgument(std::string_view text)
{
    const std::vector<std::string> items = SplitList(text);
    // Exactly two items: "10" and "10,20,30" are both refused.
    if (items.size() != 2)
        return std::nullopt;
    const std::optional<int> horizontal = ParseNumberIn(items[0], kPositionPercentRange);
    const std::optional<int> vertical = ParseNumberIn(items[1], kPositionPercentRange);
    if (!horizontal || !vertical)
        return std::nullopt;
    return PercentPosition{*horizontal, *vertical};
}

namespace {

constexpr EditRange kBlurSidePercentRange{1, 100};

// "FROM-TO" or "FROM-": the times of the source the area covers.
bool ParseBlurTimes(std::string_view text, BlurRequest& blur)
{
    // The first dash separates FROM from TO; a text with no dash is no time range.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return false;
    const std::optional<std::int64_t> from = ParseTimeArgument(text.substr(0, dash));
    const std::string_view toText = text.substr(dash + 1);
    // An empty TO means to the end, marked by kBlurToEnd, and is not compared with FROM.
    const std::optional<std::int64_t> to = toText.empty() ? kBlurToEnd : ParseTimeArgument(toText);
    // TO must come after FROM; a range whose end equals its start is refused.
    if (!from || !to || (*to != kBlurToEnd && *to <= *from))
        return false;
    // `blur` is changed only when both times are valid.
    blur.From = *from;
    blur.To = *to;
    return true;
}

} // namespace

std::optional<BlurRequest> ParseBlurArgument(std::string_view text)
{
    const std::vector<std::string> items = SplitList(text);
    // The four numbers of the rectangle are required and always come first.
    if (items.size() < 4)
        return std::nullopt;
    const std::optional<int> x = ParseNumberIn(items[0], kPositionPercentRange);
    const std::optional<int> y = ParseNumberIn(items[1], kPositionPercentRange);
    const std::optional<int> w = ParseNumberIn(items[2], kBlurSidePercentRange);
    const std::optional<int> h = ParseNumberIn(items[3], kBlurSidePercentRange);
    if (!x || !y || !w || !h)
        return std::nullopt;
    BlurRequest blur;
    blur.Rect = {{*x, *y}, *w, *h};
    // The optional items, each at most once and in this order.
    std::size_t next = 4;
    // The kind word is optional; an item that is not one of the two words is left for the next
    // check.
    if (next < items.size() && (items[next] == "pixelate" || items[next] == "blur"))
        blur.Kind = items[next++] == "pixelate" ? BlurKind::Pixelate : BlurKind::Gaussian;
    // An item with no dash is taken as the strength, and one with a dash is left for the times.
    // This lets the strength be left out before a FROM-TO item.
    if (next < items.size() && items[next].find('-') == std::string::npos) {
        const std::optional<int> strength = ParseNumberIn(items[next++], kBlurStrengthRange);
        if (!strength)
            return std::nullopt;
        blur.Strength = *strength;
    }
    // A times item, if given, must be the last; an item in its place that is not a valid range
    // refuses the whole text.
    if (next < items.size() && !ParseBlurTimes(items[next++], blur))
        return std::nullopt;
    // Any item after the times, such as "...,FROM-TO,blur", makes the text invalid.
    if (next != items.size())
        return std::nullopt;
    return blur;
}

std::optional<std::string> BlurOutsideText(const BlurRequest& blur)
{
    const PercentPosition corner = blur.Rect.Corner;
    // Outside only when a corner coordinate reaches the top of kPositionPercentRange; any lower
    // corner keeps the rectangle in.
    if (corner.Horizontal < kPositionPercentRange.Most && corner.Vertical < kPositionPercentRange.Most)
        return std::nullopt;
    return "--blur " + std::to_string(corner.Horizontal) + "," + std::to_string(corner.Vertical) + "," +
           std::to_string(blur.Rect.W) + "," + std::to_string(blur.Rect.H) +
           " lies outside the picture: its corner must be below 100 percent";
}

BlurArea BlurAreaInPixels(const BlurRequest& blur, int width, int height)
{
    // PercentToFrameRect turns the percentages into pixels; kind, strength and times pass through
    // unchanged.
    const PixelRect rect = PercentToFrameRect(blur.Rect, width, height);
    return {rect.X, rect.Y, rect.W, rect.H, blur.Kind, blur.Strength, blur.From, blur.To};
}

bool IsUtf8Text(std::string_view text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Valid UTF-8 comes back unchanged after decoding and re-encoding, while invalid bytes are
    // replaced on decoding, so the round trip differs.
    return !text.empty() && QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace varno
