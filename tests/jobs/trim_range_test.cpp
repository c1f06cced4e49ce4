#include "jobs/trim_range.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(TrimFromRange, StoresASpanAndShowsItsWholeSeconds)
{
    constexpr std::int64_t s = 1000000;
    constexpr std::int64_t none = -1;
    struct Case
    {
        const char* What;
        std::int64_t Start, End, Duration;
        std::int64_t TrimStart, TrimLength, Shown; // Shown -1: the row is left alone
    } cases[] = {
        {"a span", 10 * s, 30 * s, 60 * s, 10 * s, 20 * s, 20},
        {"the whole file", 0, 60 * s, 60 * s, 0, 0, 60},
        {"to within 1 ms of the end", 0, 60 * s - 999, 60 * s, 0, 0, 59},
        {"a span ending 1 ms before the end", 5 * s, 60 * s - 999, 60 * s, 5 * s, 55 * s - 999, 54},
        {"end before start: from the start to the end", 30 * s, 10 * s, 60 * s, 30 * s, 0, 60},
        {"half a millisecond", 2 * s, 2 * s + 500, 60 * s, 2 * s, 0, 0},
        {"end beyond the file", 10 * s, 70 * s, 60 * s, 10 * s, 0, 60},
        {"nothing chosen on a file of no length", 0, 0, 0, 0, 0, none},
        {"no duration, nothing chosen", 0, 0, -1, 0, 0, none},
        {"no duration, a span", 3 * s, 8 * s + 500000, -1, 3 * s, 5 * s + 500000, 5},
        {"a fraction of a second shows 0", 1 * s, 1 * s + 600000, 60 * s, 1 * s, 600000, 0},
    };
    for (const Case& c : cases) {
        const TrimSetting setting = TrimFromRange(c.Start, c.End, c.Duration);
        EXPECT_EQ(setting.TrimStart, c.TrimStart) << c.What;
        EXPECT_EQ(setting.TrimLength, c.TrimLength) << c.What;
        EXPECT_EQ(setting.ShownSeconds.value_or(none), c.Shown) << c.What;
    }
}

} // namespace
} // namespace varno::test
