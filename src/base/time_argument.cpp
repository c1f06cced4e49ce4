/*
 * Turns a typed time into exact microseconds. The text is split at colons into at most three
 * fields, and only the last may carry a dot and a fraction. Each field is plain decimal digits,
 * read by hand, so a sign, a blank or an exponent fails. Fields combine in base 60 from the left,
 * and the fraction is added after scaling.
 */
#include "base/time_argument.h"

#include <vector>

namespace varno {

namespace {

constexpr std::int64_t kMicroseconds = 1'000'000;
// Nine digits a field keep every time far inside 64 bits, also as hours.
constexpr std::size_t kMostFieldDigits = 9;
constexpr std::size_t kMostFractionDigits = 6;

std::optional<std::int64_t> Digits(std::string_view text, std::size_t most)
{
    // Empty fields fail, so ":30", "1::2" and "12." are refused.
    if (text.empty() || text.size() > most)
        return std::nullopt;
    std::int64_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return value;
}

// ".250" as microseconds: 250000.
std::optional<std::int64_t> Fraction(std::string_view digits)
{
    std::optional<std::int64_t> value = Digits(digits, kMostFractionDigits);
    if (!value)
        return std::nullopt;
    // Pads to six places: ".25" reads 25, then becomes 250000; seven digits are refused.
    for (std::size_t place = digits.size(); place < kMostFractionDigits; ++place)
        *value *= 10;
    return value;
}

std::vector<std::string_view> Fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    // Text without a colon gives one field, the whole text; a trailing colon gives an empty last
    // field, refused later.
    for (std::size_t colon; (colon = text.find(':')) != std::string_view::npos;) {
        fields.push_back(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    fields.push_back(text);
    return fields;
}

} // namespace

std::optional<std::int64_t> ParseTimeArgument(std::string_view text)
{
    const std::vector<std::string_view> fields = Fields(text);
    if (fields.size() > 3)
        return std::nullopt;

    std::string_view seconds = fields.back();
    std::int64_t fraction = 0;
    // Only the last field is searched for a dot; a dot elsewhere, or a second one, fails the digit
    // check.
    if (const std::size_t dot = seconds.find('.'); dot != std::string_view::npos) {
        const std::optional<std::int64_t> part = Fraction(seconds.substr(dot + 1));
        if (!part)
            return std::nullopt;
        fraction = *part;
        seconds = seconds.substr(0, dot);
    }

    std::int64_t total = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<std::int64_t> value =
            Digits(i + 1 == fields.size() ? seconds : fields[i], kMostFieldDigits);
        // Only the first field may run past 59: "90:00" is an hour and a half, "1:90:00" a mistake.
        if (!value || (i > 0 && *value >= 60))
            return std::nullopt;
        // "1:02:03.250" gives (1·60+2)·60+3 = 3723 seconds, so 3723·1000000 + 250000 = 3723250000.
        total = total * 60 + *value;
    }
    return total * kMicroseconds + fraction;
}

} // namespace varno
