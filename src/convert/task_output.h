// One output of a conversion task as it was set up.
#pragma once

#include "engine/options/option_records.h"

#include <optional>
#include <string>

namespace varno {

// Its file, and its record unless it was opened without one.
struct TaskOutput
{
    std::string FileName;
    std::optional<OutputOptions> Record;
};

} // namespace varno
