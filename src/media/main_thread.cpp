#include "media/main_thread.h"

#include "media/application_loop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unistd.h>

namespace varno {

namespace {

struct CallQueue
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> waiting;
};

CallQueue& Queue()
{
    static CallQueue queue;
    return queue;
}

// Takes the calls one at a time, so a call that pumps (a wait on the main thread) runs the later ones
// itself and the order stays the posting order.
void RunWaitingCalls()
{
    if (ApplicationRunning())
        PrepareApplicationWakeUp(&RunWaitingCalls);
    CallQueue& queue = Queue();
    while (true) {
        std::function<void()> call;
        {
            std::lock_guard guard(queue.lock);
            if (queue.waiting.empty())
                return;
            call = std::move(queue.waiting.front());
            queue.waiting.pop_front();
        }
        try {
            call();
        } catch (...) {
            // Nobody waits for a posted call; a hand-off carries its exception back itself.
        }
    }
}

} // namespace

bool IsMainThread()
{
    if (ApplicationRunning())
        return InApplicationThread();
    return ::gettid() == ::getpid();
}

void PrepareMainThreadWakeUp()
{
    if (ApplicationRunning() && InApplicationThread())
        PrepareApplicationWakeUp(&RunWaitingCalls);
}

void PostToMainThread(std::function<void()> call)
{
    CallQueue& queue = Queue();
    bool first = false;
    {
        std::lock_guard guard(queue.lock);
        first = queue.waiting.empty();
        queue.waiting.push_back(std::move(call));
        queue.changed.notify_all();
    }
    // One wake-up per batch: the loop runs every call queued until it has drained the queue.
    if (first && ApplicationRunning())
        WakeApplicationThread(&RunWaitingCalls);
}

void CallInMainThread(const std::function<void()>& call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    struct Outcome
    {
        std::mutex lock;
        std::condition_variable ran;
        bool done = false;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    PostToMainThread([outcome, &call] {
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard guard(outcome->lock);
        outcome->error = std::move(error);
        outcome->done = true;
        outcome->ran.notify_all();
    });
    std::exception_ptr error;
    {
        // The exception goes with this thread: it is freed where it is caught.
        std::unique_lock guard(outcome->lock);
        outcome->ran.wait(guard, [&] { return outcome->done; });
        error = std::move(outcome->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void PumpMessages()
{
    RunWaitingCalls();
    if (ApplicationRunning())
        ProcessApplicationEvents();
}

namespace {

void PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds poll, bool userInput)
{
    CallQueue& queue = Queue();
    while (true) {
        RunWaitingCalls();
        if (ApplicationRunning())
            ProcessApplicationEvents(userInput);
        if (done())
            return;
        std::unique_lock guard(queue.lock);
        queue.changed.wait_for(guard, poll, [&] { return !queue.waiting.empty(); });
    }
}

} // namespace

void PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    PumpUntil(done, poll, true);
}

void WaitServingMainThread(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    PumpUntil(done, poll, false);
}

} // namespace varno
