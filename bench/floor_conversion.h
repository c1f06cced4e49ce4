// The floor of a conversion: the least a program must do to convert a file with the same settings as
// the engine (demux, decode, scale, resample, encode, mux), straight on the libraries with no engine
// around it.
#pragma once

#include "engine/options/option_records.h"

#include <string>

namespace varno::bench {

// Converts the first video and the first audio stream of `input` into `output` with the codec settings
// of `record`; throws std::runtime_error when a step fails.
void ConvertWithFloor(const std::string& input, const std::string& output, const OutputOptions& record);

} // namespace varno::bench
