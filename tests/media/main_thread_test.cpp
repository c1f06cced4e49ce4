/*
 * Tests handing calls to the main thread. CallInMainThread runs at once on the main thread; from a
 * worker it blocks until a pumping main thread has run the call. PostToMainThread only queues the
 * call. Without Qt, the main thread serves calls through PumpMessages or PumpMessagesUntil, and
 * under a QCoreApplication the application's event loop serves them too. Worker tests pump until a
 * flag from the worker shows it finished and only then join, since joining first would leave a
 * blocked call unserved.
 */
#include "media/main_thread.h"
#include "media/thread_id.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace varno {
namespace {

TEST(MainThreadHandOff, OnTheMainThreadTheCallRunsAtOnce)
{
    ASSERT_TRUE(IsMainThread());
    bool ran = false;
    CallInMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(MainThreadHandOff, AWorkerWaitsUntilThePumpingMainThreadRanItsCall)
{
    const std::uint32_t mainId = CurrentThreadId();
    std::uint32_t ranOn = 0;
    bool workerSawResult = false;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        CallInMainThread([&] { ranOn = CurrentThreadId(); });
        // Read after CallInMainThread returns: the call ran before it returned, so the worker sees
        // the main thread's write.
        workerSawResult = ranOn == mainId;
        finished = true;
    });
    PumpMessagesUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(workerSawResult);
}

TEST(MainThreadHandOff, ManyWorkersAreServedOneAfterAnother)
{
    constexpr int kWorkers = 4, kCallsEach = 25;
    int total = 0; // only the main thread touches it
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCallsEach; ++i)
                CallInMainThread([&] { ++total; });
            ++done;
        });
    }
    // Four workers each block on 25 calls, and one pump loop serves them all, so total reaches
    // exactly 100.
    PumpMessagesUntil([&] { return done == kWorkers; });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(total, kWorkers * kCallsEach);
}

TEST(MainThreadHandOff, PostedCallsRunInTheirOrderOnceTheMainThreadPumps)
{
    std::vector<int> order; // only the main thread touches it
    std::vector<std::uint32_t> threads;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            PostToMainThread([&, i] {
                order.push_back(i);
                threads.push_back(CurrentThreadId());
            });
        }
    });
    worker.join(); // the worker never waited for this thread
    // Posting ran nothing by itself. Pumping then runs all 50 calls on this thread, in posting
    // order.
    EXPECT_TRUE(order.empty());
    PumpMessages();
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threads, std::vector<std::uint32_t>(50, CurrentThreadId()));
}

TEST(MainThreadHandOff, AnExceptionOfTheCallReachesTheWorker)
{
    std::string caught;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        try {
            // The exception thrown on the main thread is rethrown from the worker's
            // CallInMainThread, not from the pump.
            CallInMainThread([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        finished = true;
    });
    PumpMessagesUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(caught, "handler failed");
}

// Runs a Qt application's event loop until a worker's hand-off has run; true when it ran on this thread.
bool HandOffRunsInTheEventLoop(QCoreApplication& application)
{
    const std::uint32_t mainId = CurrentThreadId();
    std::uint32_t ranOn = 0;
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        // The worker first waits for its call to run and then posts the quit, so exec returns only
        // after the hand-off.
        CallInMainThread([&] { ranOn = CurrentThreadId(); });
        PostToMainThread([&application] { application.quit(); });
    });
    QTimer::singleShot(10000, &application, [&] { application.exit(1); }); // a hang fails, not blocks
    // quit makes exec return 0; 1 means the 10-second timer fired instead.
    EXPECT_EQ(application.exec(), 0);
    worker.join();
    return ranOn == mainId;
}

// argc and argv are members because QCoreApplication keeps references to them for its lifetime;
// members are built in order, so they exist before application.
struct QtApplication
{
    int argc = 1;
    char name[12] = "media_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
};

TEST(MainThreadHandOff, UnderQtTheApplicationsEventLoopRunsTheCalls)
{
    QtApplication qt;
    PumpMessages(); // sets up the wake-up channel
    EXPECT_TRUE(HandOffRunsInTheEventLoop(qt.application));

    // Pumping also handles the application's own events.
    bool posted = false;
    // A queued call on the application object goes into Qt's event queue, which PumpMessages is
    // expected to process.
    QMetaObject::invokeMethod(
        &qt.application, [&] { posted = true; }, Qt::QueuedConnection);
    PumpMessages();
    EXPECT_TRUE(posted);
}

TEST(MainThreadHandOff, UnderQtAHandOffBeforeAnyPumpStillArrives)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the first wake-up is a queued Qt call, whose locking the race detector cannot see in an "
                    "uninstrumented Qt";
#endif
    // No PumpMessages before the hand-off here, so the first wake-up must reach the event loop
    // without one.
    QtApplication qt;
    EXPECT_TRUE(HandOffRunsInTheEventLoop(qt.application));
}

} // namespace
} // namespace varno
