// The texts of the progress window, from one progress report.
#pragma once

#include "convert/convert_events.h"

#include <string>

namespace varno::ui {

inline constexpr const char* kUnknownLength = "Unknown";

// How long the window watches a job before it tells the job's speed from its own clock.
inline constexpr std::int64_t kSpeedSpanMicroseconds = 1'000'000;

struct ProgressTexts
{
    int Percent = 0;       // 0 when the total is unknown
    std::string Time;      // "00:00:12.500"
    std::string Length;    // "0:01:00", "Unknown"
    std::string Size;      // "1234 kb"
    std::string Counter;   // "[1/3]"
    std::string Speed;     // "25 fps", "12.5x" without pictures; empty until it is known
    std::string Remaining; // "0:00:48 left", empty while unknown
};

// The job's pace as the window watched it: its first report and the converting time since.
struct WatchedPace
{
    ProgressInfo First;
    std::int64_t ElapsedMicroseconds = 0;
};

ProgressTexts TextsOfProgress(const ProgressInfo& info, int taskCount, const WatchedPace& pace);

} // namespace varno::ui
