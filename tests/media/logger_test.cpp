/*
 * Tests the process-wide Logger: how pieces of the libraries' av_log text are joined per thread
 * into lines with a context header, how levels filter program and library messages, and whether
 * handlers run on the main thread or on the logging thread. The fixture records each handler call
 * under a mutex, because handlers may run on worker threads when direct delivery is on. SetUp and
 * TearDown reset the level, the handler and the delivery mode, because every test changes the same
 * single instance. The free tests cover the level mappings, the single-instance rule and the
 * PendingLines buffer on its own.
 */
#include "fixtures/media_fixtures.h"
#include "media/logger.h"
#include "media/main_thread.h"
#include "media/text_printf.h"
#include "media/thread_id.h"

#include <algorithm>
#include <cinttypes>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace varno {
namespace {

// One handler call as recorded: the sender, the thread the line came from, its level and its text.
struct LogEvent
{
    const void* sender;
    std::uint32_t threadId;
    LogLevel level;
    std::string message;
};

// A context of the libraries' kind: its first member is its class, which names it.
AVClass MakeTestClass()
{
    AVClass avClass{};
    avClass.class_name = "TestContext";
    // av_default_item_name returns class_name, which is where "TestContext" in the header comes
    // from.
    avClass.item_name = av_default_item_name;
    avClass.version = LIBAVUTIL_VERSION_INT;
    return avClass;
}
const AVClass kTestClass = MakeTestClass();
struct TestContext
{
    const AVClass* avClass = &kTestClass;
};

// Builds the header expected before a context's line: the class name and the context's address as
// 16 uppercase hex digits. For example, a context at 0x1a0 gives "[TestContext @
// 00000000000001A0]".
std::string HeaderOf(const void* context)
{
    return FormatText("[TestContext @ %016" PRIXPTR "]", reinterpret_cast<std::uintptr_t>(context));
}

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::LoadMediaLibraries();
        logger.SetLogLevel(LogLevel::Info);
        // Queued delivery is the mode each test starts from; tests that want handlers run on the
        // logging thread switch it off.
        logger.SetTriggerEventInMainThread(true);
        logger.SetOnLog(
            [this](const void* sender, std::uint32_t threadId, LogLevel level, const std::string& text) {
                // With direct delivery, handlers run on worker threads, so events is only touched
                // under lock.
                std::lock_guard guard(lock);
                events.push_back({sender, threadId, level, text});
            });
    }

    void TearDown() override
    {
        logger.SetOnLog({});
        logger.SetLogLevel(LogLevel::Info);
        logger.SetTriggerEventInMainThread(true);
    }

    // Returns a copy taken under the lock, so a caller can inspect it while a handler may still
    // append.
    std::vector<LogEvent> Events()
    {
        std::lock_guard guard(lock);
        return events;
    }

    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const LogEvent& event : Events())
            messages.push_back(event.message);
        return messages;
    }

    Logger& logger = LoggerInstance();
    std::mutex lock;
    std::vector<LogEvent> events;
};

TEST_F(LoggerTest, LibraryPiecesOfOneLineMakeOneMessageWithOneHeader)
{
    TestContext context;
    av_log(&context, AV_LOG_INFO, "first %s ", "piece");
    EXPECT_TRUE(Events().empty()) << "a line without its end is held back";
    av_log(&context, AV_LOG_INFO, "second piece %d\n", 2);

    std::vector<LogEvent> delivered = Events();
    ASSERT_EQ(delivered.size(), 1u);
    // The header appears once, taken from the first piece, and the sender is the logger itself
    // rather than the context.
    EXPECT_EQ(delivered[0].message, HeaderOf(&context) + "first piece second piece 2");
    EXPECT_EQ(delivered[0].sender, &logger);
    EXPECT_EQ(delivered[0].threadId, CurrentThreadId());
    EXPECT_EQ(delivered[0].level, LogLevel::Info);
}

TEST_F(LoggerTest, LibraryTextSplitsAtEveryLineEnd)
{
    // The text after the last newline, "three", is held back and joined with the next piece.
    av_log(nullptr, AV_LOG_WARNING, "one\ntwo\nthree");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"one", "two"}));
    av_log(nullptr, AV_LOG_WARNING, " continued\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"one", "two", "three continued"}));
    EXPECT_EQ(Events().back().level, LogLevel::Warning);
}

TEST_F(LoggerTest, LibraryLinesOfAnyLengthArriveWhole)
{
    // A 10000-character line must come through as one message, neither cut nor split.
    const std::string longText(10000, 'x');
    av_log(nullptr, AV_LOG_ERROR, "%s\n", longText.c_str());
    EXPECT_EQ(Messages(), std::vector<std::string>{longText});
}

TEST_F(LoggerTest, ASilencedThreadsLibraryMessagesAreDropped)
{
    logger.SetTriggerEventInMainThread(false); // the main thread waits for the other thread below
    {
        // While the silence object lives, only this thread's library messages are dropped. Another
        // thread's library messages and this thread's program messages still arrive, and after the
        // scope this thread's library messages arrive again.
        LibraryLogSilence silence;
        av_log(nullptr, AV_LOG_ERROR, "expected refusal\n");
        std::thread other([] { av_log(nullptr, AV_LOG_ERROR, "other thread\n"); });
        other.join();
        logger.LogMessage(this, LogLevel::Error, "program message");
    }
    av_log(nullptr, AV_LOG_ERROR, "after\n");
    std::vector<std::string> messages = Messages();
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"after", "other thread", "program message"}));
}

TEST_F(LoggerTest, LibraryMessagesAboveTheLevelAreDropped)
{
    // Setting the logger's level also sets the libraries' own level, which both av_log_get_level
    // and CurrentLibraryLevel report.
    logger.SetLogLevel(LogLevel::Error);
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    EXPECT_EQ(CurrentLibraryLevel(), AV_LOG_ERROR);
    av_log(nullptr, AV_LOG_WARNING, "too detailed\n");
    av_log(nullptr, AV_LOG_ERROR, "shown\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{"shown"});
}

TEST_F(LoggerTest, InterleavedThreadsEachGetTheirOwnLinesOnTheMainThread)
{
    std::vector<std::uint32_t> handlerThreads;
    logger.SetOnLog([&](const void*, std::uint32_t threadId, LogLevel, const std::string& text) {
        handlerThreads.push_back(CurrentThreadId());
        std::lock_guard guard(lock);
        events.push_back({nullptr, threadId, LogLevel::Info, text});
    });
    TestContext contextA, contextB;
    // The latches force A1 before B1, so each thread's unfinished line is pending while the other
    // begins its own. The per-thread buffers must keep them apart, even though A2 and B2 may
    // finish in either order.
    std::latch aBegan(1), bBegan(1);
    std::uint32_t idA = 0, idB = 0;
    std::thread a([&] {
        idA = CurrentThreadId();
        av_log(&contextA, AV_LOG_INFO, "A1 ");
        aBegan.count_down();
        bBegan.wait();
        av_log(&contextA, AV_LOG_INFO, "A2\n");
    });
    std::thread b([&] {
        idB = CurrentThreadId();
        aBegan.wait();
        av_log(&contextB, AV_LOG_INFO, "B1 ");
        bBegan.count_down();
        av_log(&contextB, AV_LOG_INFO, "B2\n");
    });
    // Pumps on the main thread until both joined lines have been delivered; the workers never wait
    // for this.
    PumpMessagesUntil([&] { return Events().size() == 2; });
    a.join();
    b.join();

    for (const LogEvent& event : Events()) {
        if (event.threadId == idA)
            EXPECT_EQ(event.message, HeaderOf(&contextA) + "A1 A2");
        else if (event.threadId == idB)
            EXPECT_EQ(event.message, HeaderOf(&contextB) + "B1 B2");
        else
            ADD_FAILURE() << "unexpected thread " << event.threadId;
    }
    // handlerThreads is filled without the lock because the handlers are expected to run only on
    // this thread, which this check confirms.
    EXPECT_EQ(handlerThreads, std::vector<std::uint32_t>(2, CurrentThreadId()))
        << "handlers run on the main thread";
}

TEST_F(LoggerTest, ALoggingThreadNeverWaitsForTheMainThread)
{
    // The main thread waits for the logging thread without pumping, as one holding a lock it needs would.
    std::thread worker([&] {
        for (const char* line : {"first", "second"})
            logger.LogMessage(this, LogLevel::Info, line);
        av_log(nullptr, AV_LOG_ERROR, "from the library\n");
    });
    worker.join();
    // join returned before any pumping, so the worker did not block on delivery; its three lines
    // stay queued in order.
    EXPECT_TRUE(Events().empty()) << "the lines wait for the main thread";
    PumpMessages();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"first", "second", "from the library"}));
}

TEST_F(LoggerTest, LinesQueuedBeforeTheHandlerChangesGoToTheOldHandler)
{
    std::thread worker([&] { logger.LogMessage(this, LogLevel::Info, "queued"); });
    worker.join();
    std::vector<std::string> later;
    // The worker's line was queued for the first handler when it was logged and goes there on
    // pumping. The line logged on the main thread after the change goes to the new handler at
    // once.
    logger.SetOnLog(
        [&](const void*, std::uint32_t, LogLevel, const std::string& text) { later.push_back(text); });
    logger.LogMessage(this, LogLevel::Info, "after the change");
    PumpMessages();
    EXPECT_EQ(Messages(), std::vector<std::string>{"queued"});
    EXPECT_EQ(later, std::vector<std::string>{"after the change"});
}

TEST_F(LoggerTest, DirectDeliveryRunsTheHandlerOnTheLoggingThread)
{
    // With direct delivery the handler runs on the worker, and the sender is the one passed in,
    // unlike library lines, whose sender is the logger.
    logger.SetTriggerEventInMainThread(false);
    std::uint32_t workerId = 0;
    std::thread worker([&] {
        workerId = CurrentThreadId();
        logger.LogMessage(this, LogLevel::Info, "from the worker");
    });
    worker.join();
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].threadId, workerId);
    EXPECT_EQ(Events()[0].sender, this);
}

TEST_F(LoggerTest, ProgramMessagesPassByLevelAndVerboseAlmostAlways)
{
    struct Case
    {
        LogLevel threshold;
        LogLevel level;
        bool delivered;
    };
    // A message passes when its level is at or below the threshold, so Info passes at Info but
    // Debug does not. Verbose passes at every threshold except Quiet, even at Error and Panic, and
    // Quiet drops everything.
    const Case cases[] = {
        {LogLevel::Info, LogLevel::Info, true},       {LogLevel::Info, LogLevel::Debug, false},
        {LogLevel::Debug, LogLevel::Debug, true},     {LogLevel::Error, LogLevel::Error, true},
        {LogLevel::Error, LogLevel::Warning, false},  {LogLevel::Error, LogLevel::Verbose, true},
        {LogLevel::Error, LogLevel::Info, false},     {LogLevel::Panic, LogLevel::Verbose, true},
        {LogLevel::Quiet, LogLevel::Verbose, false},  {LogLevel::Quiet, LogLevel::Info, false},
        {LogLevel::Verbose, LogLevel::Verbose, true}, {LogLevel::Warning, LogLevel::Fatal, true},
    };
    for (const Case& c : cases) {
        events.clear();
        logger.SetLogLevel(c.threshold);
        logger.LogMessage(this, c.level, "message");
        EXPECT_EQ(Events().size(), c.delivered ? 1u : 0u)
            << "threshold " << static_cast<int>(c.threshold) << " level " << static_cast<int>(c.level);
    }
}

TEST_F(LoggerTest, FormattedProgramMessages)
{
    logger.LogFormatted(this, LogLevel::Warning, "%s has %d streams", "clip.avi", 3);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].message, "clip.avi has 3 streams");
    EXPECT_EQ(Events()[0].level, LogLevel::Warning);
    EXPECT_EQ(Events()[0].sender, this);
}

TEST_F(LoggerTest, WithoutHandlerNothingIsDelivered)
{
    logger.SetOnLog({});
    logger.LogMessage(this, LogLevel::Error, "nobody listens");
    av_log(nullptr, AV_LOG_ERROR, "nobody listens\n");
    EXPECT_TRUE(Events().empty());
}

TEST_F(LoggerTest, HandlerExceptionsReachTheLoggingCode)
{
    logger.SetOnLog([](const void*, std::uint32_t, LogLevel, const std::string&) {
        throw std::runtime_error("handler failed");
    });
    // In main-thread mode a call made on the main thread runs the handler inside LogMessage, so
    // the handler's exception reaches the caller.
    EXPECT_THROW(logger.LogMessage(this, LogLevel::Error, "x"), std::runtime_error);
}

TEST_F(LoggerTest, LevelByNameTakesWordsInAnyCaseAndNumbers)
{
    // Names match in any case. Numbers map to the level at or below them: 17 gives Error (16), 100
    // gives Debug, 0 gives Panic, and -8 or lower gives Quiet. A leading '+' is accepted.
    const std::pair<const char*, LogLevel> cases[] = {
        {"WARNING", LogLevel::Warning}, {"debug", LogLevel::Debug}, {"Quiet", LogLevel::Quiet},
        {"-8", LogLevel::Quiet},        {"40", LogLevel::Verbose},  {"17", LogLevel::Error},
        {"100", LogLevel::Debug},       {"-16", LogLevel::Quiet},   {"+24", LogLevel::Warning},
        {"0", LogLevel::Panic},
    };
    for (const auto& [text, level] : cases) {
        logger.SetLogLevelByName(text);
        EXPECT_EQ(logger.Level(), level) << text;
    }
}

TEST_F(LoggerTest, LevelByNameRefusesOtherTextAndKeepsTheLevel)
{
    logger.SetLogLevel(LogLevel::Warning);
    // Unknown words, empty text, trailing letters, two signs and a leading space all throw
    // invalid_argument quoting the text, and the level stays at Warning.
    for (const char* text : {"loud", "", "4x", "+-5", " 8"}) {
        try {
            logger.SetLogLevelByName(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
        EXPECT_EQ(logger.Level(), LogLevel::Warning);
    }
}

TEST(LogLevels, MapBothWays)
{
    // Each LogLevel maps to the libraries' number and back: Quiet is -8, Panic is 0, then steps of
    // 8 up to Debug at 48.
    const std::pair<LogLevel, int> levels[] = {
        {LogLevel::Quiet, -8},   {LogLevel::Panic, 0}, {LogLevel::Fatal, 8},    {LogLevel::Error, 16},
        {LogLevel::Warning, 24}, {LogLevel::Info, 32}, {LogLevel::Verbose, 40}, {LogLevel::Debug, 48}};
    for (const auto& [level, libraryLevel] : levels) {
        EXPECT_EQ(LibraryLevelOf(level), libraryLevel);
        EXPECT_EQ(LogLevelOfLibraryLevel(libraryLevel), level);
    }
    // Positive numbers between two levels go to the lower one, so 7 gives Panic and 31 gives
    // Warning, and 100 gives Debug. Among negatives, -1 gives Panic while -15, -16 and -1000 give
    // Quiet.
    const std::pair<int, LogLevel> between[] = {
        {-1, LogLevel::Panic}, {-15, LogLevel::Quiet},  {-16, LogLevel::Quiet}, {-1000, LogLevel::Quiet},
        {7, LogLevel::Panic},  {31, LogLevel::Warning}, {100, LogLevel::Debug}};
    for (const auto& [libraryLevel, level] : between)
        EXPECT_EQ(LogLevelOfLibraryLevel(libraryLevel), level) << libraryLevel;
}

TEST(LoggerInstance, IsTheOnlyOne)
{
    Logger& first = LoggerInstance();
    try {
        // Constructing a second Logger throws logic_error, and LoggerInstance() still returns the
        // first.
        Logger second;
        ADD_FAILURE() << "a second logger was made";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Allow creating only one instance of TFFLogger.");
    }
    EXPECT_EQ(&LoggerInstance(), &first);
}

TEST(PendingLogLines, KeepEachThreadApartAndForgetFinishedOnes)
{
    // Each thread id keeps its own pending text. The header is taken only from a thread's first
    // piece and ignored on later ones. A newline returns the finished line and forgets the thread,
    // and a bare "\n" from a new thread (thread 3) yields its header alone.
    PendingLines list;
    EXPECT_TRUE(list.Append(1, "[h1]", "a").empty());
    EXPECT_TRUE(list.Append(2, "[h2]", "b").empty());
    EXPECT_TRUE(list.HasPending(1));
    EXPECT_EQ(list.Append(2, "[ignored]", "c\n"), std::vector<std::string>{"[h2]bc"});
    EXPECT_FALSE(list.HasPending(2));
    EXPECT_EQ(list.Append(1, "[ignored]", "\n"), std::vector<std::string>{"[h1]a"});
    EXPECT_FALSE(list.HasPending(1));
    EXPECT_EQ(list.Append(3, "[h3]", "\n"), std::vector<std::string>{"[h3]"});
}

} // namespace
} // namespace varno
