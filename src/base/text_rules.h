// Small text rules shared by the settings store, the catalog and the parameter checks.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

// Removes leading and trailing blanks and control characters.
std::string Trim(std::string_view text);

// ASCII lower case; other bytes (UTF-8 sequences) pass unchanged.
std::string LowerCase(std::string_view text);

// Equal without regard to ASCII letter case.
bool SameText(std::string_view a, std::string_view b);

// True when `text` contains `part` without regard to ASCII letter case.
bool ContainsText(std::string_view text, std::string_view part);

// The whole text is a 32-bit decimal integer with an optional sign.
std::optional<int> ParseInteger(std::string_view text);
bool IsInteger(std::string_view text);

// A text that should be a number but is not; the application-wide handler shows its message.
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The integer of `text`; throws ConversionError ("'abc' is not a valid integer value") otherwise.
int StrToInt(std::string_view text);

// The 64-bit integer of `text`; throws ConversionError ("'abc' is not a valid integer value") otherwise.
std::int64_t StrToInt64(std::string_view text);

// The whole text is a finite decimal number ("12", "-3.5", "1e3").
std::optional<double> ParseNumber(std::string_view text);
bool IsNumber(std::string_view text);
// The number of `text`; throws ConversionError ("'abc' is not a valid floating point value") otherwise.
double StrToFloat(std::string_view text);

// Splits a comma-separated list value: "a,b,c" gives a, b, c; a trailing comma gives a last empty item;
// an empty value gives no items.
std::vector<std::string> SplitList(std::string_view value);

} // namespace varno
