// The argument forms of the option vocabulary.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// False exactly for "0".
bool BoolArgument(const std::string& value);
// Decimal numbers; malformed ones throw ConversionError with the platform's message.
int IntArgument(const std::string& value);
std::int64_t Int64Argument(const std::string& value);
double FloatArgument(const std::string& value);
// The libraries' duration syntax in microseconds; a malformed value is refused with the option's name.
std::int64_t DurationArgument(const std::string& name, const std::string& value);
// The libraries' date syntax in microseconds since 1970; a malformed value is refused likewise.
std::int64_t DateArgument(const std::string& name, const std::string& value);
// Exactly 4 characters, the first in the lowest byte; otherwise "<kind> tag parameter must be 4 chars".
std::uint32_t TagArgument(const std::string& value, const char* kind);
// A number in C notation (decimal, 0x hex, leading-0 octal) from `text` at `position`; the position
// moves past it and past one following separator character.
long ReadCNumber(const std::string& text, std::size_t& position);

} // namespace varno
