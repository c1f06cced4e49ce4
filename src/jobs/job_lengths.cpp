/*
 * Formats job times for display, clamping negative microsecond counts to zero first. It works out
 * the trimmed length from the trim length, or from the rest after the trim start when that length
 * is not positive.
 */
#include "jobs/job_lengths.h"

#include "media/time_and_size_text.h"

#include <algorithm>
#include <cmath>

namespace varno {

std::string PositionText(std::int64_t microseconds)
{
    return FormatTimestamp(std::max<std::int64_t>(microseconds, 0));
}

std::string RoundedLengthText(std::int64_t microseconds)
{
    return FormatLength(std::llround(static_cast<double>(std::max<std::int64_t>(microseconds, 0)) / 1e6));
}

std::int64_t TrimmedMicroseconds(const JobRecord& job)
{
    if (job.TrimLength > 0)
        return job.TrimLength;
    return std::max<std::int64_t>(job.Duration - job.TrimStart, 0);
}

} // namespace varno
