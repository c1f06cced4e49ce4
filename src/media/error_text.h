// The texts of the media libraries' error codes, as the engine, the probe and the player report them.
#pragma once

#include <string>

namespace varno {

// Prefix + ": " + the code's text; codes without a text of their own give "Error number <code> occurred".
std::string FormatErrorText(const std::string& prefix, int code);

} // namespace varno
