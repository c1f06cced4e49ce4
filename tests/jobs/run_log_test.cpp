// The desktop program's run logs beside the settings file: one new file per run, the last five kept.
#include "jobs/run_log.h"
#include "media/log_tag.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Lists only the names directly inside the folder, sorted, so the comparison below does not depend
// on the order the directory iterator yields them.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RunLogTest, EachRunWritesANewLogAndTheLastFiveAreKept)
{
    TempFolder folder;
    const std::string settings = folder.File("varnozunevideoconverter.ini");
    const std::string logs = folder.File("logs");
    fs::create_directories(logs);
    // A file that is not a run log sits among the logs to show that pruning removes only run logs.
    WriteTextFile(logs + "/notes.txt", "the user's own");
    std::vector<std::string> runs;
    // Seven runs are more than are kept, so older logs must be removed as new ones are opened.
    for (int run = 1; run <= 7; ++run) {
        RunLog log;
        ASSERT_TRUE(log.Open(settings)) << run;
        {
            // The tag is scoped to this one message; JobLogTag(run - 1) must show as "[job run]",
            // so a zero-based index such as 0 appears as "[job 1]".
            const ScopedLogTag tag(JobLogTag(run - 1));
            LoggerInstance().LogMessage(nullptr, LogLevel::Info, "run " + std::to_string(run));
        }
        log.Close();
        ASSERT_EQ(fs::path(log.Path()).parent_path(), fs::path(logs));
        runs.push_back(fs::path(log.Path()).filename().string());
        EXPECT_TRUE(ReadTextFile(log.Path())
                        .ends_with(" [job " + std::to_string(run) + "] run " + std::to_string(run) + "\n"))
            << ReadTextFile(log.Path());
    }
    // Each name is "run-", the date, an underscore, the time with hyphens and a three-digit
    // millisecond part, then ".log".
    for (const std::string& name : runs)
        EXPECT_TRUE(std::regex_match(name, std::regex(R"(run-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.\d{3}\.log)")))
            << name;
    EXPECT_TRUE(std::is_sorted(runs.begin(), runs.end())) << "names sort as their runs started";
    std::vector<std::string> kept = {"notes.txt"};
    // "notes.txt" sorts before every "run-" name, so the expected list stays sorted: the foreign
    // file followed by the newest kKeptRunLogs run names.
    kept.insert(kept.end(), runs.end() - kKeptRunLogs, runs.end());
    EXPECT_EQ(FilesIn(logs), kept);
}

// A run that starts within the millisecond of the one before, or after the clock went back, still sorts
// after it.
TEST(RunLogTest, ANewLogsNameSortsAfterEveryLogThere)
{
    TempFolder folder;
    using std::chrono::milliseconds;
    const auto start = std::chrono::system_clock::now();
    const std::string first = NewRunLogPath(folder.Path(), start);
    WriteTextFile(first, "");
    // `next` is not written, so the folder holds only `first`.
    const std::string next = NewRunLogPath(folder.Path(), start + milliseconds(1));
    EXPECT_GT(next, first);
    // A time no later than the newest existing log's name is moved to one millisecond past it,
    // which is the name `next` already has.
    EXPECT_EQ(NewRunLogPath(folder.Path(), start), next);
    EXPECT_EQ(NewRunLogPath(folder.Path(), start - std::chrono::hours(30 * 24)), next);
    EXPECT_GT(NewRunLogPath(folder.Path(), start + milliseconds(2)), next);
}

TEST(RunLogTest, WithoutAFolderForTheLogsTheRunHasNone)
{
    TempFolder folder;
    // A plain file named "logs" stands where the folder must go, so Open fails and no path is set.
    WriteTextFile(folder.File("logs"), "a file where the folder would go");
    RunLog log;
    EXPECT_FALSE(log.Open(folder.File("varnozunevideoconverter.ini")));
    EXPECT_TRUE(log.Path().empty());
}

} // namespace
} // namespace varno::test
