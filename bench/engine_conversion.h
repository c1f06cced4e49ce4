// One conversion by the engine, set up the way a task sets it up.
#pragma once

#include "engine/option_records.h"

#include <functional>
#include <string>

namespace varno {
class TFFmpeg;
}

namespace varno::bench {

// Converts `input` into `output` with the settings of `record`, `prepare` set up on the engine just
// before it starts; throws std::runtime_error when the engine refuses or fails.
void ConvertWithEngine(const std::string& input, const std::string& output, const TOutputOptions& record,
                       const std::function<void(TFFmpeg&)>& prepare = {});

// The same with the input's settings from `inputRecord` instead of the defaults.
void ConvertWithEngine(const std::string& input, const std::string& output, const TInputOptions& inputRecord,
                       const TOutputOptions& record, const std::function<void(TFFmpeg&)>& prepare = {});

} // namespace varno::bench
