// What the conversion component's progress and terminate events mean for a run of jobs.
#pragma once

#include "convert/convert_events.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace varno {

// The output time converted so far: 0 while the report still carries the engine's "no output time
// yet" value (1e10 s), which is no progress at all rather than a finished job.
std::int64_t ConvertedMicroseconds(const ProgressInfo& info);

// The percentage of the task's expected duration converted so far, at most 100; nothing while the
// expected duration is unknown.
std::optional<int> ProgressPercent(const ProgressInfo& info);

// The time still needed, estimated from the time the task has run and the share converted so far;
// nothing while that share is unknown or zero.
std::optional<std::int64_t> RemainingMicroseconds(std::int64_t elapsedMicroseconds, const ProgressInfo& info);

// How long a job must have been watched before its pace tells the time it still needs: the first
// moments (opening, the encoders' start-up) say little about the rest.
inline constexpr std::int64_t kPaceSpanMicroseconds = 2'000'000;

// The time still needed at the pace between an earlier report `since` of the same task and `info`,
// `elapsedMicroseconds` apart (paused time left out); nothing while the expected duration is unknown,
// the span is shorter than kPaceSpanMicroseconds or nothing was converted in it.
std::optional<std::int64_t> RemainingAtPace(const ProgressInfo& since, const ProgressInfo& info,
                                            std::int64_t elapsedMicroseconds);

// How fast a task converts, between an earlier report `since` of the task (a default report: its
// start) and `info`, `elapsedMicroseconds` apart: the engine's own rate once it has one ("25 fps"),
// else pictures per second of the clock given, and for a task without pictures the converted time per
// time taken ("12.5x"); empty while nothing tells it.
std::string SpeedText(const ProgressInfo& since, const ProgressInfo& info, std::int64_t elapsedMicroseconds);

// The size written so far as the progress texts show it: "1234 kb".
std::string SizeText(const ProgressInfo& info);

// "H:MM:SS" of a duration in microseconds.
std::string ClockText(std::int64_t microseconds);

// A job's failure as the user reads it: the engine's reason, with the file it concerns in front unless
// the reason names it already.
std::string FailureText(const std::string& source, const std::string& message);

enum class TaskEnd
{
    RunOver,         // the final event: every task has ended
    JobFinished,     // a task converted its whole source
    LastJobFinished, // ... and it was the last task of the run to end: time for the after-run actions
    JobNotFinished,  // a task was stopped or failed
};

// The meaning of a terminate event in a run of `taskCount` tasks, `tasksEnded` of which have ended with
// this one. Tasks converting at once end in any order: the last to end is not always the last listed.
TaskEnd ClassifyTaskEnd(const TerminateInfo& info, std::size_t taskCount, std::size_t tasksEnded);

} // namespace varno
