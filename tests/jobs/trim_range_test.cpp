/*
 * Tests how a chosen start and end, in microseconds, become a stored trim and the whole seconds
 * shown for it. It also tests how a typed time is checked against the other end when the source's
 * length is unknown.
 */
#include "jobs/trim_range.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(TrimFromRange, StoresASpanAndShowsItsWholeSeconds)
{
    // One second in microseconds.
    constexpr std::int64_t s = 1000000;
    constexpr std::int64_t none = -1;
    // Shown seconds drop their fraction: 60 s less 999 µs shows 59, and 55 s less 999 µs shows 54.
    // A length of 0 is stored for the whole file, an end past the file or before the start, and a
    // span of half a millisecond. A duration of -1 is unknown.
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
        // An empty ShownSeconds becomes -1, so "left alone" compares as a number.
        EXPECT_EQ(setting.ShownSeconds.value_or(none), c.Shown) << c.What;
    }
}

// A file whose length is unknown bounds a typed time only by the other end; the other cases the trim
// dialog's test types.
TEST(ReadTypedTrimTime, WithoutADurationOnlyTheOtherEndBoundsATime)
{
    constexpr std::int64_t s = 1000000;
    // An end of 0 bounds nothing, so a start of ten hours passes. An end equal to the start is
    // refused, and each refusal names the other end's time. A typed time that cannot be read gets
    // the format hint.
    const struct
    {
        const char* Typed;
        TrimPoint Point;
        std::int64_t Start, End;
        std::optional<std::int64_t> Time;
        const char* Message;
    } cases[] = {
        {"10:00:00", TrimPoint::Start, 0, 0, 36000 * s, ""},
        {"10:00:00", TrimPoint::End, 5 * s, 0, 36000 * s, ""},
        {"00:00:05", TrimPoint::End, 5 * s, 0, std::nullopt,
         "The end must come after the start (00:00:05.000)."},
        {"00:00:09.999", TrimPoint::Start, 0, 9 * s, std::nullopt,
         "The start must come before the end (00:00:09.000)."},
        {"-1", TrimPoint::Start, 0, 0, std::nullopt,
         "\"-1\" is not a time: type hh:mm:ss.mmm, for example 00:01:30.500."},
    };
    for (const auto& c : cases) {
        // The last argument, -1, is the unknown duration.
        const TypedTrimTime time = ReadTypedTrimTime(c.Typed, c.Point, c.Start, c.End, -1);
        EXPECT_EQ(time.Time, c.Time) << c.Typed;
        EXPECT_EQ(time.Message, c.Message) << c.Typed;
    }
}

} // namespace
} // namespace varno::test
