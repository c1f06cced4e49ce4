#include "app/progress_line.h"

#include "jobs/run_events.h"

namespace varno {

std::string ProgressLine(const std::string& label, const ProgressInfo& info, std::int64_t elapsedMicroseconds)
{
    std::string line = label;
    if (std::optional<int> percent = ProgressPercent(info))
        line += "  " + std::to_string(*percent) + "%";
    // The task's own clock runs from its start, so its first second gives a speed already.
    if (const std::string speed = SpeedText(ProgressInfo{}, info, elapsedMicroseconds); !speed.empty())
        line += "  " + speed;
    line += "  " + SizeText(info) + "  elapsed " + ClockText(elapsedMicroseconds);
    if (std::optional<std::int64_t> remaining = RemainingMicroseconds(elapsedMicroseconds, info))
        line += "  remaining " + ClockText(*remaining);
    return line;
}

} // namespace varno
