#include "app/layer_arguments.h"

#include "base/text_rules.h"

#include <QByteArray>
#include <QString>
#include <charconv>

namespace varno {

std::optional<int> ParseNumberIn(std::string_view text, EditRange range)
{
    const std::optional<int> number = ParseInteger(text);
    if (!number || !range.Holds(*number))
        return std::nullopt;
    return number;
}

std::optional<std::uint32_t> ParseColourArgument(std::string_view text)
{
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
    std::from_chars(digits, end, colour, 16);
    return colour;
}

std::optional<PercentPosition> ParsePercentArgument(std::string_view text)
{
    const std::vector<std::string> items = SplitList(text);
    if (items.size() != 2)
        return std::nullopt;
    const std::optional<int> horizontal = ParseNumberIn(items[0], kPositionPercentRange);
    const std::optional<int> vertical = ParseNumberIn(items[1], kPositionPercentRange);
    if (!horizontal || !vertical)
        return std::nullopt;
    return PercentPosition{*horizontal, *vertical};
}

bool IsUtf8Text(std::string_view text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return !text.empty() && QString::fromUtf8(bytes).toUtf8() == bytes;
}

} // namespace varno
