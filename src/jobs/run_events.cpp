/*
 * Turns the conversion component's progress and terminate reports into what a run shows: shares,
 * remaining-time estimates, speed, size and clock texts, and the kind of task end. Every
 * time-based figure goes through ConvertedMicroseconds first, so the engine's placeholder for no
 * output time counts as zero progress everywhere. The functions keep no state; callers keep the
 * earlier report and the clock time elapsed between the two.
 */
#include "jobs/run_events.h"

#include <algorithm>
#include <cstdio>

namespace varno {

std::int64_t ConvertedMicroseconds(const ProgressInfo& info)
{
    // This is 1e16 µs; any reading at or above it counts as no output yet, and a negative reading
    // also becomes 0.
    constexpr std::int64_t kNoOutputTimeYet = 10'000'000'000'000'000;
    return info.CurrentDuration >= kNoOutputTimeYet ? 0 : std::max<std::int64_t>(0, info.CurrentDuration);
}

std::optional<int> ProgressPercent(const ProgressInfo& info)
{
    if (info.TotalDuration <= 0)
        return std::nullopt;
    // Past the expected end (the last packets may run over it) the share stays at 100.
    const std::int64_t current = std::min(ConvertedMicroseconds(info), info.TotalDuration);
    // For example, 45 s of a 60 s task gives 45e6 * 100 / 60e6 = 75; the integer division rounds
    // down, so 99.9% shows as 99.
    return static_cast<int>(current * 100 / info.TotalDuration);
}

std::optional<std::int64_t> RemainingMicroseconds(std::int64_t elapsedMicroseconds, const ProgressInfo& info)
{
    const std::int64_t converted = ConvertedMicroseconds(info);
    if (info.TotalDuration <= 0 || converted <= 0)
        return std::nullopt;
    const double done = std::min(1.0, static_cast<double>(converted) / info.TotalDuration);
    // Scales the time taken by the remaining share over the done share: 30 s elapsed at a quarter
    // done gives 30 * 0.75 / 0.25 = 90 s.
    const double remaining = elapsedMicroseconds * (1.0 - done) / done;
    // A share too small to tell anything from gives no estimate.
    if (!(remaining < 1e15))
        return std::nullopt;
    return static_cast<std::int64_t>(remaining);
}

std::optional<std::int64_t> RemainingAtPace(const ProgressInfo& since, const ProgressInfo& info,
                                            std::int64_t elapsedMicroseconds)
{
    const std::int64_t converted = ConvertedMicroseconds(info);
    const std::int64_t span = converted - ConvertedMicroseconds(since);
    if (info.TotalDuration <= 0 || elapsedMicroseconds < kPaceSpanMicroseconds || span <= 0)
        return std::nullopt;
    const double left = static_cast<double>(std::max<std::int64_t>(0, info.TotalDuration - converted));
    // Output time still to convert, times clock time per converted time in the span: 60 s left
    // after 20 s converted in 10 s gives 30 s.
    const double remaining = left * static_cast<double>(elapsedMicroseconds) / static_cast<double>(span);
    if (!(remaining < 1e15))
        return std::nullopt;
    return static_cast<std::int64_t>(remaining);
}

std::string SpeedText(const ProgressInfo& since, const ProgressInfo& info, std::int64_t elapsedMicroseconds)
{
    // The engine counts its rate from the task's start, but only after a whole second and only for
    // pictures: a short job, a job's first second and a job of sound alone have none.
    if (info.FPS > 0)
        return std::to_string(info.FPS) + " fps";
    if (elapsedMicroseconds <= 0)
        return {};
    const double seconds = static_cast<double>(elapsedMicroseconds) / 1'000'000;
    if (info.Frame > 0) {
        // Pictures since the earlier report over the clock seconds, rounded to the nearest by
        // adding 0.5: 250 pictures in 10 s give 25 fps. A negative difference counts as 0.
        const int pictures = std::max(0, info.Frame - since.Frame);
        return std::to_string(static_cast<int>(pictures / seconds + 0.5)) + " fps";
    }
    const std::int64_t converted = ConvertedMicroseconds(info) - ConvertedMicroseconds(since);
    if (converted <= 0)
        return {};
    char text[32];
    // Converted seconds per clock second: 25 s converted in 2 s shows "12.5x".
    std::snprintf(text, sizeof text, "%.1fx", static_cast<double>(converted) / 1'000'000 / seconds);
    return text;
}

std::string SizeText(const ProgressInfo& info)
{
    // Divided by 1000 and truncated: a CurrentSize of 1234567 shows as "1234 kb".
    return std::to_string(std::max<std::int64_t>(0, info.CurrentSize) / 1000) + " kb";
}

std::string ClockText(std::int64_t microseconds)
{
    // Hours do not wrap at 24: 90061 s gives "25:01:01".
    const std::int64_t seconds = microseconds < 0 ? 0 : microseconds / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string FailureText(const std::string& source, const std::string& message)
{
    // rfind with position 0 tests only whether the message starts with the source text.
    return message.rfind(source, 0) == 0 ? message : source + ": " + message;
}

TaskEnd ClassifyTaskEnd(const TerminateInfo& info, std::size_t taskCount, std::size_t tasksEnded)
{
    if (info.TaskIndex == kAllTasksDone)
        return TaskEnd::RunOver;
    if (!info.Finished)
        return TaskEnd::JobNotFinished;
    // The count of ended tasks decides which task is last, not the task's index, because a task
    // listed early can end last.
    return tasksEnded == taskCount ? TaskEnd::LastJobFinished : TaskEnd::JobFinished;
}

} // namespace varno
