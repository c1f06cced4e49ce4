// One conversion by the engine, set up the way a task sets it up.
#pragma once

#include "engine/option_records.h"

#include <string>

namespace varno::bench {

// Converts `input` into `output` with the settings of `record`; throws std::runtime_error when the
// engine refuses or fails.
void ConvertWithEngine(const std::string& input, const std::string& output, const TOutputOptions& record);

} // namespace varno::bench
