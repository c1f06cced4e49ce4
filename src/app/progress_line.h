// The line the command-line converter shows for each file: how far it is, how fast, how long it has
// taken and how long it will still take.
#pragma once

#include "convert/convert_events.h"
#include "jobs/run_events.h"

#include <cstdint>
#include <string>

namespace varno {

// "[2/3] clip.avi  45%  312 fps  elapsed 0:00:03  remaining 0:00:04"; the percentage and the time
// remaining are left out while the length of the source is unknown.
std::string ProgressLine(const std::string& label, const ProgressInfo& info,
                         std::int64_t elapsedMicroseconds);

} // namespace varno
