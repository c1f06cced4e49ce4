/*
 * Tests how log entries become written lines. First comes a pure formatting check of LogLineText.
 * Then fixture tests point a LogWriter at an in-memory text stream and read the lines back only
 * after Detach. Each fixture test attaches the writer and logs through the shared logger or the
 * libraries' av_log, then detaches before splitting the stream into lines. SetUp and TearDown both
 * put the shared logger back at Info, because it outlives each test and one test raises its level.
 */
#include "fixtures/media_fixtures.h"
#include "media/log_tag.h"
#include "media/log_writer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace varno {
namespace {

class LogWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::LoadMediaLibraries();
        LoggerInstance().SetLogLevel(LogLevel::Info);
        // Every test reads its output back from text, so the stream is added before any test body
        // attaches the writer.
        writer.AddStream(text);
    }

    void TearDown() override
    {
        // The tests detach themselves; this also covers a test that stopped early at a failed
        // ASSERT, so the writer does not stay attached to the shared logger.
        writer.Detach();
        LoggerInstance().SetLogLevel(LogLevel::Info);
    }

    // Splits everything written so far at newlines. getline drops the '\n', so each element is one
    // line without its end, and a last line with no newline still counts.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream stream(text.str());
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    std::ostringstream text;
    LogWriter writer;
};

TEST(LogLineTextTest, ALineHasItsTimeItsJobAndForProblemsItsLevel)
{
    struct Case
    {
        LogLevel level;
        std::string tag;
        std::string message;
        std::string line;
    };
    // Errors and warnings get 'error: ' or 'warning: ' after the tag, while Info, Quiet and
    // Verbose get no prefix. An empty tag leaves out the brackets, and the third case shows a
    // trailing "\r\n" dropped from the message.
    const Case cases[] = {
        {LogLevel::Info, "job 2", "Converting a.avi to a.mp4",
         "12:00:01.250 [job 2] Converting a.avi to a.mp4"},
        {LogLevel::Error, "job 1", "[mp4 @ 0x1] moov atom not found",
         "12:00:01.250 [job 1] error: [mp4 @ 0x1] moov atom not found"},
        {LogLevel::Warning, "", "late sound\r\n", "12:00:01.250 warning: late sound"},
        {LogLevel::Quiet, "job 3", "a.avi: I/O error", "12:00:01.250 [job 3] a.avi: I/O error"},
        {LogLevel::Verbose, "", "detail", "12:00:01.250 detail"},
    };
    for (const Case& c : cases) {
        LogEntry entry;
        entry.Level = c.level;
        entry.Tag = c.tag;
        entry.LogMsg = c.message;
        EXPECT_EQ(LogLineText(entry, "12:00:01.250"), c.line);
    }
}

// Jobs converting at once log from their own threads, the engine's messages and the libraries' pieces of
// lines alike: every line arrives whole, once, marked with its job, none waiting for the main thread.
TEST_F(LogWriterTest, LinesOfJobsLoggingAtOnceArriveWholeEachMarkedWithItsJob)
{
    writer.Attach(true);
    constexpr int kJobs = 3;
    constexpr int kLines = 200;
    // The latch lets the three threads start logging only once each holds its tag, so their lines
    // really interleave.
    std::latch start(kJobs);
    std::vector<std::thread> jobs;
    for (int job = 1; job <= kJobs; ++job) {
        jobs.emplace_back([&, job] {
            // The tag lives for the whole loop, so every line this thread logs should carry "job
            // N".
            const ScopedLogTag tag("job " + std::to_string(job));
            start.arrive_and_wait();
            for (int line = 0; line < kLines; ++line) {
                LoggerInstance().LogFormatted(nullptr, LogLevel::Info, "engine %d.%d", job, line);
                // The library line comes in two av_log pieces and only the second ends it. The
                // expected "error: library N.L" shape shows the pieces joined into one line per
                // thread while other threads log between them.
                av_log(nullptr, AV_LOG_ERROR, "library %d.", job);
                av_log(nullptr, AV_LOG_ERROR, "%d\n", line);
            }
        });
    }
    for (std::thread& job : jobs)
        job.join();
    // Detaching before Lines() so that everything the threads logged has been written to text.
    writer.Detach();

    // Groups are the tag's job, the kind of line, the job inside the text and the line number.
    // Group 1 must equal group 3, so no line carries another thread's tag. With 3 jobs and 200
    // lines each, every kind-and-job key must appear exactly 200 times: none lost, none doubled.
    const std::regex shape(R"(\d\d:\d\d:\d\d\.\d{3} \[job (\d)\] (error: library|engine) (\d)\.(\d+))");
    std::map<std::string, int> seen;
    for (const std::string& line : Lines()) {
        std::smatch parts;
        // ASSERT stops at the first malformed line, since its groups would be meaningless for the
        // checks after it.
        ASSERT_TRUE(std::regex_match(line, parts, shape)) << line;
        EXPECT_EQ(parts[1], parts[3]) << line;
        ++seen[parts[2].str() + " " + parts[3].str()];
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"engine 1", kLines},
                                                {"engine 2", kLines},
                                                {"engine 3", kLines},
                                                {"error: library 1", kLines},
                                                {"error: library 2", kLines},
                                                {"error: library 3", kLines}}));
}

// A library's helper thread has no job of its own: it belongs to the one job at work, and to none while
// several are.
TEST_F(LogWriterTest, AThreadWithoutAJobIsMarkedWithTheOneJobAtWork)
{
    writer.Attach(true);
    auto helperLine = [](const char* line) {
        std::thread helper([line] { av_log(nullptr, AV_LOG_WARNING, "%s\n", line); });
        helper.join();
    };
    {
        // While only job 4 is tagged, a helper thread's untagged line is expected to carry [job
        // 4].
        const ScopedLogTag one("job 4");
        helperLine("one job at work");
        // tagged lets the main thread wait until job 5's tag exists; done keeps that tag alive
        // until the second helper line has been logged.
        std::latch tagged(1);
        std::latch done(1);
        std::thread other([&] {
            const ScopedLogTag two("job 5");
            tagged.count_down();
            done.wait();
        });
        tagged.wait();
        helperLine("two jobs at work");
        done.count_down();
        other.join();
    }
    // Both tags have ended with the scope, so this line belongs to no job.
    helperLine("no job at work");
    writer.Detach();

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u) << text.str();
    EXPECT_TRUE(lines[0].ends_with(" [job 4] warning: one job at work")) << lines[0];
    for (std::size_t unmarked : {1u, 2u})
        EXPECT_EQ(lines[unmarked].find('['), std::string::npos) << lines[unmarked];
    EXPECT_TRUE(lines[1].ends_with(" warning: two jobs at work")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" warning: no job at work")) << lines[2];
}

// The logger passes the engine's verbose messages at every level but quiet; the writer keeps to the
// logger's level, and library lines above it never arrive.
TEST_F(LogWriterTest, OnlyLinesWithinTheLoggersLevelAreWritten)
{
    writer.Attach(true);
    // At Info this verbose engine message passes the logger but must be dropped by the writer, and
    // the library debug line is above the level.
    LoggerInstance().LogMessage(nullptr, LogLevel::Verbose, "per-frame chatter");
    av_log(nullptr, AV_LOG_DEBUG, "library debug\n");
    LoggerInstance().LogMessage(nullptr, LogLevel::Info, "engine info");
    // Raising the level to Verbose lets the next verbose message through.
    LoggerInstance().SetLogLevel(LogLevel::Verbose);
    LoggerInstance().LogMessage(nullptr, LogLevel::Verbose, "asked for");
    writer.Detach();

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << text.str();
    EXPECT_TRUE(lines[0].ends_with(" engine info")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" asked for")) << lines[1];
}

TEST_F(LogWriterTest, AFileThatCannotBeMadeIsRefusedWithTheReason)
{
    test::TempFolder folder;
    // The file lies in a folder that does not exist, so it cannot be created; the error joins the
    // path and the system's reason with ": ".
    const Result made = writer.AddFile(folder.File("no-such-folder/run.log"));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.Error(), folder.File("no-such-folder/run.log") + ": No such file or directory");
}

} // namespace
} // namespace varno
