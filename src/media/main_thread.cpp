#include "media/main_thread.h"

#include "media/application_loop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unistd.h>

namespace varno {

namespace {

struct HandOff
{
    const std::function<void()>* call;
    std::exception_ptr error;
    bool done = false;
};

struct HandOffQueue
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<HandOff*> waiting;
};

HandOffQueue& Queue()
{
    static HandOffQueue queue;
    return queue;
}

// How deeply the main thread is inside calls handed to it (a call may pump and run further ones).
int handOffDepth = 0;

void RunWaitingCalls()
{
    if (ApplicationRunning())
        PrepareApplicationWakeUp(&RunWaitingCalls);
    HandOffQueue& queue = Queue();
    std::unique_lock guard(queue.lock);
    while (!queue.waiting.empty()) {
        HandOff* handOff = queue.waiting.front();
        queue.waiting.pop_front();
        guard.unlock();
        ++handOffDepth;
        try {
            (*handOff->call)();
        } catch (...) {
            handOff->error = std::current_exception();
        }
        --handOffDepth;
        guard.lock();
        handOff->done = true;
        queue.changed.notify_all();
    }
}

} // namespace

bool IsMainThread()
{
    if (ApplicationRunning())
        return InApplicationThread();
    return ::gettid() == ::getpid();
}

bool InHandOff()
{
    return IsMainThread() && handOffDepth > 0;
}

void CallInMainThread(const std::function<void()>& call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    HandOffQueue& queue = Queue();
    HandOff handOff{&call, nullptr};
    {
        std::unique_lock guard(queue.lock);
        queue.waiting.push_back(&handOff);
        queue.changed.notify_all();
    }
    if (ApplicationRunning())
        WakeApplicationThread(&RunWaitingCalls);
    {
        std::unique_lock guard(queue.lock);
        queue.changed.wait(guard, [&] { return handOff.done; });
    }
    if (handOff.error)
        std::rethrow_exception(handOff.error);
}

void PumpMessages()
{
    RunWaitingCalls();
    if (ApplicationRunning())
        ProcessApplicationEvents();
}

void PumpMessagesUntil(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    HandOffQueue& queue = Queue();
    while (true) {
        PumpMessages();
        if (done())
            return;
        std::unique_lock guard(queue.lock);
        queue.changed.wait_for(guard, poll, [&] { return !queue.waiting.empty(); });
    }
}

} // namespace varno
