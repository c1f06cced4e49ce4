// A time typed by the user, on the command line or in a time field: whole or fractional seconds ("12",
// "12.5"), or a clock time [[hh:]mm:]ss[.mmm] ("1:02:03.250", "02:03").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varno {

// The time in microseconds; nothing for any other text, a sign included. Below the first field minutes and
// seconds stay under 60; a fraction has at most six digits, so the time is exact.
std::optional<std::int64_t> ParseTimeArgument(std::string_view text);

} // namespace varno
