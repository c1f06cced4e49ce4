// What the command-line converter shows of each file as it converts: how far it is, how fast, and how long
// it will still take.
#pragma once

#include "convert/convert_events.h"
#include "jobs/run_events.h"

#include <cstdint>
#include <optional>
#include <string>

namespace varno {

// Seconds of the source converted per second taken ("x real time"); nothing while nothing has been
// converted or no time has passed.
std::optional<double> RealTimeSpeed(const ProgressInfo& info, std::int64_t elapsedMicroseconds);

// The terminal's progress bar, at most `columns` - 1 characters wide so that it never wraps:
// "[#####-----] 42 %  1.8x  0:01:05 left  2/3 film.mkv". Without a known length the bar gives way to the
// time elapsed; the name is shortened ("...") before the bar narrows below 10 marks.
std::string ProgressBar(const std::string& name, const ProgressInfo& info, std::int64_t elapsedMicroseconds,
                        int columns);

} // namespace varno
