// Versions are compared as decimal numbers in the form of the file-version text (" 1.600 ").
#pragma once

#include <string_view>

namespace varno {

// True when `announced` is a larger number than `running`. Both are read with "." as the decimal
// point, surrounding blanks ignored; a text that is not a number throws ConversionError.
bool IsNewerVersion(std::string_view announced, std::string_view running);

} // namespace varno
