// The time texts every window shows: a position as hh:mm:ss.mmm, a length as h:mm:ss rounded to the
// nearest second, so a job's row, the previews and the editing dialogs read the same for one file.
#pragma once

#include "jobs/job_record.h"

#include <cstdint>
#include <string>

namespace varno {

// "HH:MM:SS.mmm" of a position in `microseconds`; a negative or unknown one reads as zero.
std::string PositionText(std::int64_t microseconds);

// "H:MM:SS" of `microseconds`, rounded to the nearest second (halves up).
std::string RoundedLengthText(std::int64_t microseconds);

// What the trim leaves of the source (µs): the trimmed length, or the rest after the trim start when it
// runs to the end; 0 when the source's duration is unknown and the trim runs to the end.
std::int64_t TrimmedMicroseconds(const JobRecord& job);

} // namespace varno
