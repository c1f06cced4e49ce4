// The conversions the benchmark times: each is the option record a task would hand the engine, which
// the floor reads too, so both sides convert with the same settings.
#pragma once

#include "engine/options/option_records.h"

#include <string>
#include <vector>

namespace varno::bench {

struct TranscodeCase
{
    std::string Name;
    std::string Extension; // of the output file; it chooses the muxer
    OutputOptions Output;
};

const std::vector<TranscodeCase>& TranscodeCases();
const TranscodeCase* FindTranscodeCase(const std::string& name);

} // namespace varno::bench
