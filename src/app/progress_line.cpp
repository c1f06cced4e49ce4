#include "app/progress_line.h"

#include "jobs/run_events.h"

namespace varno {

std::string ProgressLine(const std::string& label, const ProgressInfo& info, std::int64_t elapsedMicroseconds)
{
    std::string line = label;
    if (std::optional<int> percent = ProgressPercent(info))
        line += "  " + std::to_string(*percent) + "%";
    line += "  " + std::to_string(FramesPerSecond(info, elapsedMicroseconds)) + " fps  elapsed " +
            ClockText(elapsedMicroseconds);
    if (std::optional<std::int64_t> remaining = RemainingMicroseconds(elapsedMicroseconds, info))
        line += "  remaining " + ClockText(*remaining);
    return line;
}

} // namespace varno
