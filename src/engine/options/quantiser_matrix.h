// Quantiser matrices given as 64 comma-separated integers.
#pragma once

#include "engine/options/engine_settings.h"

#include <string>

namespace varno {

// Fills `matrix` from `value`; fewer than 64 numbers throw "Syntax error in matrix \"<value>\" at coeff <i>"
// with the index of the last coefficient read.
void ParseQuantMatrix(const std::string& value, QuantMatrix& matrix);

} // namespace varno
