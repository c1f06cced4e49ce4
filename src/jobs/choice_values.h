// How the option builder reads a stored choice as a number: "as source" and texts that are not numbers
// leave the engine's own choice.
#pragma once

#include <optional>
#include <string_view>

namespace varno {

inline constexpr std::string_view kAsSource = "as source";

// The integer of `text` when it is not "as source", is an integer and is above 0.
std::optional<int> PositiveInteger(std::string_view text);

// `text` kbit/s in bit/s (truncated) when it is not "as source", is a number and the result is above 0
// and fits the option.
std::optional<int> KilobitsToBits(std::string_view text);

} // namespace varno
