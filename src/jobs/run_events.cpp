#include "jobs/run_events.h"

#include <algorithm>

namespace varno {

std::optional<int> ProgressPercent(const TProgressInfo& info)
{
    if (info.TotalDuration <= 0)
        return std::nullopt;
    const std::int64_t current = std::max<std::int64_t>(info.CurrentDuration, 0);
    return static_cast<int>(std::min<std::int64_t>(current * 100 / info.TotalDuration, 100));
}

std::optional<std::int64_t> RemainingMicroseconds(std::int64_t elapsedMicroseconds, const TProgressInfo& info)
{
    if (info.TotalDuration <= 0 || info.CurrentDuration <= 0)
        return std::nullopt;
    const double done = std::min(1.0, static_cast<double>(info.CurrentDuration) / info.TotalDuration);
    return static_cast<std::int64_t>(elapsedMicroseconds * (1.0 - done) / done);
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
