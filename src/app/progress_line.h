// The line the command-line converter shows for each file: how far it is, how fast, how long it has
// taken and how long it will still take.
#pragma once

#include "convert/convert_events.h"
#include "jobs/run_events.h"

#include <cstdint>
#include <string>

namespace varno {

// "[2/3] clip.avi  45%  312 fps  1234 kb  elapsed 0:00:03  remaining 0:00:04" (a job without pictures:
// "12.5x" for the speed); the percentage and the time remaining are left out while the length of the
// source is unknown, the speed while nothing has been converted.
std::string ProgressLine(const std::string& label, const ProgressInfo& info,
                         std::int64_t elapsedMicroseconds);

} // namespace varno
