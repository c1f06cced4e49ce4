// The converter's progress bar on a terminal, and the clock text of its times.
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

// The terminal's bar: its figures, its width from the terminal's, and a name shortened rather than wrapped.
TEST(ProgressLine, BarFitsTheTerminal)
{
    const ProgressInfo known = Report(1050, 25, 42'000'000, 100'000'000, 0);
    const ProgressInfo unknownLength = Report(500, 25, 20'000'000, -1, 0);
    const std::string umlauts = "1/1 \xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.mkv";
    struct Case
    {
        std::string name;
        ProgressInfo info;
        int columns;
        std::string bar;
    };
    const Case cases[] = {
        {"1/3 film.mkv", known, 80,
         "[###############-----------------------] 42 %  2.1x  0:00:27 left  1/3 film.mkv"},
        // The bar is 40 marks at most.
        {"1/3 film.mkv", known, 200,
         "[################------------------------] 42 %  2.1x  0:00:27 left  1/3 film.mkv"},
        // The name is shortened before the bar narrows below 10 marks.
        {"1/3 a long name of a film.mkv", known, 60,
         "[####------] 42 %  2.1x  0:00:27 left  1/3 a long name o..."},
        {"1/3 film.mkv", known, 40, "[####------] 42 %  2.1x  0:00:27 left"},
        // Cut between characters, not in one.
        {umlauts, known, 50, "[####------] 42 %  2.1x  0:00:27 left  1/1 \xC3\xA4..."},
        {"1/1 live.ts", unknownLength, 80, "2.0x  0:00:10 elapsed  1/1 live.ts"},
        {"1/1 start.avi", Report(0, 0, 0, 100'000'000, 0), 80,
         "[----------------------------------------] 0 %  1/1 start.avi"},
    };
    for (const Case& c : cases) {
        const std::int64_t elapsed = c.info.TotalDuration > 0 ? 20'000'000 : 10'000'000;
        const std::string bar = ProgressBar(c.name, c.info, elapsed, c.columns);
        EXPECT_EQ(bar, c.bar) << c.name << " in " << c.columns;
        EXPECT_LT(bar.size(), static_cast<std::size_t>(c.columns));
    }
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
