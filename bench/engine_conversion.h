// One conversion by the engine, set up the way a task sets it up.
#pragma once

#include "engine/options/option_records.h"

#include <functional>
#include <string>

namespace varno {
class Transcoder;
}

namespace varno::bench {

// Converts `input` into `output` with the settings of `record`, `prepare` set up on the engine just
// before it starts; throws std::runtime_error when the engine refuses or fails.
void ConvertWithEngine(const std::string& input, const std::string& output, const OutputOptions& record,
                       const std::function<void(Transcoder&)>& prepare = {});

// The same with the input's settings from `inputRecord` instead of the defaults.
void ConvertWithEngine(const std::string& input, const std::string& output, const InputOptions& inputRecord,
                       const OutputOptions& record, const std::function<void(Transcoder&)>& prepare = {});

} // namespace varno::bench
