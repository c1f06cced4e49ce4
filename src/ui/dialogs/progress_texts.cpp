#include "ui/dialogs/progress_texts.h"

#include "jobs/job_lengths.h"
#include "jobs/run_events.h"
#include "media/text_printf.h"

namespace varno::ui {

ProgressTexts TextsOfProgress(const ProgressInfo& info, int taskCount, const WatchedPace& pace)
{
    ProgressTexts texts;
    // The total is unknown for some inputs; the bar then stays at 0 rather than dividing by it.
    texts.Percent = ProgressPercent(info).value_or(0);
    texts.Time = PositionText(ConvertedMicroseconds(info));
    texts.Length =
        info.TotalDuration > 0 ? RoundedLengthText(info.TotalDuration) : std::string(kUnknownLength);
    texts.Size = SizeText(info);
    texts.Counter = FormatText("[%d/%d]", info.TaskIndex + 1, taskCount);
    // The window first hears of a job some way into it: its own rate counts from that first report on,
    // once it has watched long enough for the figure to mean something.
    if (info.FPS > 0 || pace.ElapsedMicroseconds >= kSpeedSpanMicroseconds)
        texts.Speed = SpeedText(pace.First, info, pace.ElapsedMicroseconds);
    if (const std::optional<std::int64_t> left = RemainingAtPace(pace.First, info, pace.ElapsedMicroseconds))
        texts.Remaining = ClockText(*left) + " left";
    return texts;
}

} // namespace varno::ui
