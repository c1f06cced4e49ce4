// The converter's progress line for each file.
#include "app/progress_line.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

ProgressInfo Report(int frame, int fps, std::int64_t current, std::int64_t total, std::int64_t size)
{
    ProgressInfo info;
    info.Frame = frame;
    info.FPS = fps;
    info.CurrentDuration = current;
    info.TotalDuration = total;
    info.CurrentSize = size;
    return info;
}

TEST(ProgressLine, ShowsShareSpeedSizeAndTimes)
{
    EXPECT_EQ(ProgressLine("[2/3] clip.avi", Report(750, 312, 30'000'000, 120'000'000, 215'000), 2'500'000),
              "[2/3] clip.avi  25%  312 fps  215 kb  elapsed 0:00:02  remaining 0:00:07");
    // Before the engine counts its rate (its first second) the run's own clock gives it.
    EXPECT_EQ(ProgressLine("[1/1] a.mp4", Report(100, 0, 4'000'000, 40'000'000, 999), 500'000),
              "[1/1] a.mp4  10%  200 fps  0 kb  elapsed 0:00:00  remaining 0:00:04");
    // Sound alone: the converted time per time taken.
    EXPECT_EQ(ProgressLine("[1/1] a.mp3", Report(0, 0, 30'000'000, 120'000'000, 480'000), 2'500'000),
              "[1/1] a.mp3  25%  12.0x  480 kb  elapsed 0:00:02  remaining 0:00:07");
    // A source of unknown length: no share and no time left.
    EXPECT_EQ(ProgressLine("[1/1] live.ts", Report(90, 30, 3'000'000, -1, 0), 3'000'000),
              "[1/1] live.ts  30 fps  0 kb  elapsed 0:00:03");
}

TEST(ProgressLine, ClockTextOfDurations)
{
    EXPECT_EQ(ClockText(0), "0:00:00");
    EXPECT_EQ(ClockText(59'999'999), "0:00:59");
    EXPECT_EQ(ClockText(3'723'000'000), "1:02:03");
    EXPECT_EQ(ClockText(-5), "0:00:00");
    EXPECT_EQ(ClockText(360'000'000'000), "100:00:00");
}

} // namespace
} // namespace varno
