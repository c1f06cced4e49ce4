// The lengths a job's row shows: the source's and the trimmed one, as h:mm:ss rounded to the nearest
// second like the preview's length, so both read the same for one file.
#pragma once

#include "jobs/job_record.h"

#include <cstdint>
#include <string>

namespace varno {

// "H:MM:SS" of `microseconds`, rounded to the nearest second (halves up).
std::string RoundedLengthText(std::int64_t microseconds);

// What the trim leaves of the source (µs): the trimmed length, or the rest after the trim start when it
// runs to the end; 0 when the source's duration is unknown and the trim runs to the end.
std::int64_t TrimmedMicroseconds(const JobRecord& job);

} // namespace varno
