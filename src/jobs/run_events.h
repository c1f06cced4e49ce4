// What the conversion component's progress and terminate events mean for a run of jobs.
#pragma once

#include "engine/convert_events.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace varno {

// The percentage of the task's expected duration converted so far, at most 100; nothing while the
// expected duration is unknown.
std::optional<int> ProgressPercent(const TProgressInfo& info);

// The time still needed, estimated from the time the task has run and the share converted so far;
// nothing while that share is unknown or zero.
std::optional<std::int64_t> RemainingMicroseconds(std::int64_t elapsedMicroseconds,
                                                  const TProgressInfo& info);

enum class TaskEnd
{
    RunOver,         // the final event: every task has ended
    JobFinished,     // a task converted its whole source
    LastJobFinished, // ... and it was the last task of the run: time for the after-run actions
    JobNotFinished,  // a task was stopped or failed
};

// The meaning of a terminate event in a run of `taskCount` tasks.
TaskEnd ClassifyTaskEnd(const TTerminateInfo& info, std::size_t taskCount);

} // namespace varno
