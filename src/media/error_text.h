// The texts of the media libraries' error codes, as the engine, the probe and the player report them.
#pragma once

#include <string>

namespace varno {

// Prefix + ": " + the code's text. Codes made from a system error number that have no text of their own
// take the system's description; any other code gives "Error number <code> occurred".
std::string FormatErrorText(const std::string& prefix, int code);

} // namespace varno
