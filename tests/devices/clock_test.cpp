/*
 * Checks both clocks: the process-wide system clock follows steady real time and really sleeps,
 * while the manual clock stays still until a test sets or advances it and loses no step taken from
 * many threads.
 */
#include "devices/clock.h"
#include "devices/manual_clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace varno::test {
namespace {

// Times the action on the steady clock rather than on the Clock under test, so a clock that
// reports the wrong time cannot hide a short sleep.
double RealSecondsOf(auto action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(SystemClock, FollowsRealTimeAndSleepsAsLongAsAsked)
{
    Clock& clock = DefaultClock();
    EXPECT_EQ(&clock, &DefaultClock()) << "one clock for the whole process";

    const double before = clock.Now();
    const double slept = RealSecondsOf([&] { clock.Sleep(0.05); });
    const double passed = clock.Now() - before;
    EXPECT_GE(slept, 0.05);
    EXPECT_GE(passed, 0.05);
    // The clock may not run ahead of the real time measured around the sleep; 10 ms allows for the
    // readings being taken at slightly different moments.
    EXPECT_LE(passed, slept + 0.01);
    EXPECT_LT(RealSecondsOf([&] { clock.Sleep(-1); }), 0.05) << "a negative pause does not wait";
}

TEST(ManualClock, MovesOnlyWhenTheTestMovesIt)
{
    ManualClock clock(5);
    EXPECT_EQ(clock.Now(), 5);
    EXPECT_LT(RealSecondsOf([&] { clock.Sleep(30); }), 1.0) << "sleeping is short in real time";
    EXPECT_EQ(clock.Now(), 5) << "and does not move the clock";

    clock.Advance(0.25);
    EXPECT_EQ(clock.Now(), 5.25);
    clock.Set(1);
    EXPECT_EQ(clock.Now(), 1);
}

TEST(ManualClock, AdvancesFromManyThreadsLoseNoStep)
{
    ManualClock clock;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int step = 0; step < 1000; ++step)
                clock.Advance(0.5);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of 1000 steps of 0.5 give exactly 2000; any lost update between threads would
    // leave less.
    EXPECT_EQ(clock.Now(), 2000);
}

} // namespace
} // namespace varno::test
