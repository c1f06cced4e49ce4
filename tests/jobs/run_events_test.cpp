// What progress and terminate events mean for the run.
#include "jobs/run_events.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

ProgressInfo Progress(std::int64_t current, std::int64_t total)
{
    ProgressInfo info;
    info.CurrentDuration = current;
    info.TotalDuration = total;
    return info;
}

TEST(RunEvents, PercentageOfTheExpectedDuration)
{
    const struct
    {
        std::int64_t current, total;
        std::optional<int> percent;
    } cases[] = {
        {0, 4'000'000, 0},
        {1'000'000, 3'000'000, 33}, // whole percents, rounded down
        {3'999'999, 4'000'000, 99},
        {4'000'000, 4'000'000, 100},
        {4'100'000, 4'000'000, 100},                // the last packets may end after the expected duration
        {9'000'000'000'000, 9'100'000'000'000, 98}, // no overflow on long files
        {10'000'000'000'000'000, 4'000'000, 0},     // the report before any output has a time
        {1'000'000, 0, std::nullopt},               // unknown length: no percentage
        {1'000'000, -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressPercent(Progress(c.current, c.total)), c.percent) << c.current << "/" << c.total;
}

TEST(RunEvents, RemainingTimeFollowsTheShareConverted)
{
    EXPECT_EQ(RemainingMicroseconds(10'000'000, Progress(1'000'000, 4'000'000)), 30'000'000);
    EXPECT_EQ(RemainingMicroseconds(10'000'000, Progress(4'000'000, 4'000'000)), 0);
    EXPECT_EQ(RemainingMicroseconds(10'000'000, Progress(0, 4'000'000)), std::nullopt);
    EXPECT_EQ(RemainingMicroseconds(10'000'000, Progress(1'000'000, -1)), std::nullopt);
    EXPECT_EQ(RemainingMicroseconds(10'000'000'000, Progress(1, 9'000'000'000'000'000)), std::nullopt)
        << "no estimate from a vanishing share";
}

TEST(RunEvents, TerminateEventsOfARunOfTwoTasks)
{
    // Two tasks converting at once may end in either order: the one that ends last closes the run.
    const struct
    {
        int taskIndex;
        bool finished;
        std::size_t tasksEnded;
        TaskEnd end;
    } cases[] = {
        {0, true, 1, TaskEnd::JobFinished},     {1, true, 2, TaskEnd::LastJobFinished},
        {1, true, 1, TaskEnd::JobFinished},     {0, true, 2, TaskEnd::LastJobFinished},
        {0, false, 1, TaskEnd::JobNotFinished}, {1, false, 2, TaskEnd::JobNotFinished},
        {-1, true, 2, TaskEnd::RunOver},
    };
    for (const auto& c : cases) {
        TerminateInfo info;
        info.TaskIndex = c.taskIndex;
        info.Finished = c.finished;
        EXPECT_EQ(ClassifyTaskEnd(info, 2, c.tasksEnded), c.end)
            << c.taskIndex << " " << c.finished << " " << c.tasksEnded;
    }
}

} // namespace
} // namespace varno
