/*
 * Implements ASCII-only letter case, blank trimming and strict number parsing on std::from_chars,
 * where the whole text must be the number. The Parse functions give an empty optional on bad
 * input; the StrTo functions throw ConversionError quoting the text. One leading '+' is skipped,
 * since from_chars refuses it, but a second sign after it is refused.
 */
#include "base/text_rules.h"

#include <charconv>
#include <cmath>

namespace varno {

namespace {

bool IsBlank(char c)
{
    // The unsigned cast keeps UTF-8 bytes (0x80 and up) from counting as blank, so only control
    // characters and space are trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerAscii(c);
    return result;
}

bool SameText(std::string_view a, std::string_view b)
{
    // Only ASCII letters fold, so texts that match always have the same byte length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool ContainsText(std::string_view text, std::string_view part)
{
    // An empty part is found in any text, the empty text included.
    return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

std::optional<int> ParseInteger(std::string_view text)
{
    const std::string_view original = text;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Empty text and a lone "+" fail, as do "++5" and "+-5"; "-5" is left for from_chars.
    if (text.empty() || text.front() == '+' || (text.size() != original.size() && text.front() == '-'))
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "2147483648" fails as out of range; trailing text such as "12a" fails the end check.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool IsInteger(std::string_view text)
{
    return ParseInteger(text).has_value();
}

int StrToInt(std::string_view text)
{
    std::optional<int> value = ParseInteger(text);
    if (!value)
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return *value;
}

std::int64_t StrToInt64(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // This is the same sign rule as ParseInteger's, checked after from_chars rather than before.
    const bool signOnly =
        digits.empty() || digits.front() == '+' || (digits.size() != text.size() && digits.front() == '-');
    if (signOnly || error != std::errc() || end != digits.data() + digits.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::optional<double> ParseNumber(std::string_view text)
{
    const std::string_view original = text;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (text.size() != original.size() && text.front() == '-'))
        return std::nullopt;
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // chars_format::general takes fixed and exponent forms but not hex. The isfinite check refuses
    // "inf" and "nan", which from_chars accepts; "1e400" fails as out of range.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsNumber(std::string_view text)
{
    return ParseNumber(text).has_value();
}

double StrToFloat(std::string_view text)
{
    std::optional<double> value = ParseNumber(text);
    if (!value)
        throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
    return *value;
}

std::vector<std::string> SplitList(std::string_view value)
{
    std::vector<std::string> items;
    // Items are not trimmed, and "," gives two empty items.
    if (value.empty())
        return items;
    std::string current;
    for (char c : value) {
        if (c == ',') {
            items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item is always pushed, so "a," ends with an empty one.
    items.push_back(current);
    return items;
}

} // namespace varno
