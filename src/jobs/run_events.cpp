#include "jobs/run_events.h"

#include <algorithm>

namespace varno {

std::optional<int> ProgressPercent(const TProgressInfo& info)
{
    if (info.TotalDuration <= 0)
        return std::nullopt;
    // Past the expected end (the last packets may run over it) the share stays at 100.
    const std::int64_t current = std::clamp<std::int64_t>(info.CurrentDuration, 0, info.TotalDuration);
    return static_cast<int>(current * 100 / info.TotalDuration);
}

std::optional<std::int64_t> RemainingMicroseconds(std::int64_t elapsedMicroseconds, const TProgressInfo& info)
{
    if (info.TotalDuration <= 0 || info.CurrentDuration <= 0)
        return std::nullopt;
    const double done = std::min(1.0, static_cast<double>(info.CurrentDuration) / info.TotalDuration);
    const double remaining = elapsedMicroseconds * (1.0 - done) / done;
    // A share too small to tell anything from gives no estimate.
    if (!(remaining < 1e15))
        return std::nullopt;
    return static_cast<std::int64_t>(remaining);
}

TaskEnd ClassifyTaskEnd(const TTerminateInfo& info, std::size_t taskCount)
{
    if (info.TaskIndex < 0)
        return TaskEnd::RunOver;
    if (!info.Finished)
        return TaskEnd::JobNotFinished;
    return static_cast<std::size_t>(info.TaskIndex) + 1 == taskCount ? TaskEnd::LastJobFinished
                                                                     : TaskEnd::JobFinished;
}

} // namespace varno
