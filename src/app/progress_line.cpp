#include "app/progress_line.h"

#include "jobs/run_events.h"

#include <cstdio>

namespace varno {

std::string ClockText(std::int64_t microseconds)
{
    const std::int64_t seconds = microseconds < 0 ? 0 : microseconds / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

namespace {

// The engine counts its rate only after a whole second; before that the run's own clock gives it.
int FramesPerSecond(const TProgressInfo& info, std::int64_t elapsedMicroseconds)
{
    if (info.FPS > 0 || elapsedMicroseconds <= 0)
        return info.FPS;
    return static_cast<int>(info.Frame * 1'000'000.0 / elapsedMicroseconds + 0.5);
}

} // namespace

std::string ProgressLine(const std::string& label, const TProgressInfo& info,
                         std::int64_t elapsedMicroseconds)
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
