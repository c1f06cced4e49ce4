/*
 * Runs one engine's transcode and keeps the task's state flags under a single mutex, with a
 * condition variable that wakes waiters on every change that matters. Start refuses a task without
 * inputs or outputs, then calls Run in the calling thread or on a worker thread; Run records its
 * thread, stores whether the transcode finished or why it failed, and CloseAndEnd closes the
 * files, removes outputs of a failed task, reports the end and finally sets done_. Pause, Resume
 * and RequestStop act through the engine's safe-point callback, which blocks while paused unless a
 * stop was asked for.
 */
#include "engine/conversion_task.h"

#include "engine/failed_outputs.h"
#include "engine/thread_priority.h"
#include "media/logger.h"
#include "media/main_thread.h"

namespace varno {

TConversionTask::TConversionTask()
{
    // The engine calls this at its safe points; it is where a paused worker is held.
    engine_.onSafePoint = [this] {
        WaitAtSafePoint();
    };
}

TConversionTask::~TConversionTask()
{
    // Stopping first lets a paused or running worker reach its end before it is joined.
    RequestStop();
    JoinThreads();
    for (auto& probe : probes_)
        probe->CloseFile();
    engine_.CloseAll();
}

bool TConversionTask::Working() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return working_;
}

bool TConversionTask::Terminated() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return terminated_;
}

bool TConversionTask::Finished() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return finished_;
}

bool TConversionTask::Failed() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return failed_;
}

std::string TConversionTask::FailureMessage() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return failureMessage_;
}

bool TConversionTask::Done() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return done_;
}

void TConversionTask::Fail(const std::string& message)
{
    LoggerInstance().LogMessage(&engine_, llQuiet, message);
    std::lock_guard<std::mutex> lock(stateLock_);
    failed_ = true;
    // A run whose output could not be closed cleanly did not finish, whatever the loop said.
    finished_ = false;
    failureMessage_ = message;
}

void TConversionTask::Start(bool onWorkerThread, TThreadPriority priority)
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // A working or already ended task is left as it is.
        if (working_ || terminated_)
            return;
    }
    const char* refusal = engine_.OutputFileCount() == 0  ? "At least one output file must be specified"
                          : engine_.InputFileCount() == 0 ? "At least one input file must be specified"
                                                          : nullptr;
    if (refusal) {
        // A refused task is closed, marked failed and reported ended at once, in the calling
        // thread.
        engine_.CloseAll();
        Fail(refusal);
        EndOfTask();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        working_ = true;
        finished_ = false;
        terminated_ = false;
        done_ = false;
        paused_ = false;
        onWorker_ = onWorkerThread;
    }
    // An in-thread run returns from Start only after the whole run, CloseAndEnd included.
    if (!onWorkerThread) {
        Run();
        return;
    }
    // A finished earlier worker is joined before its object is replaced; assigning to a joinable
    // std::thread would call std::terminate.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, priority] {
        ApplyThreadPriority(priority);
        Run();
    });
}

void TConversionTask::Run()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        // Recorded so that WaitDone called from this same thread does not wait for itself.
        runner_ = std::this_thread::get_id();
    }
    try {
        const bool finished = engine_.Transcode();
        std::lock_guard<std::mutex> lock(stateLock_);
        finished_ = finished;
    } catch (const std::exception& failure) {
        Fail(failure.what());
    } catch (...) {
        Fail("Unknown error");
    }
    CloseAndEnd();
}

// The last steps of every task, run or not: its files are closed (empty outputs go, and every output
// of a failed task), then its end is reported; each step runs even when the one before failed.
void TConversionTask::CloseAndEnd()
{
    // The names are taken before closing so the outputs of a failed task can still be removed
    // afterwards.
    const std::vector<std::string> outputs = engine_.OutputFileNames();
    try {
        for (auto& probe : probes_)
            probe->CloseFile();
        engine_.CloseAllChecked();
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
    // Checked after closing, so a failure while closing also removes the outputs.
    if (Failed())
        RemoveOutputsOfFailedTask(outputs);
    try {
        EndOfTask();
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    // done_ is set last and under the lock, so WaitDone wakes only after every step above.
    done_ = true;
    stateChanged_.notify_all();
}

void TConversionTask::EndOfTask()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        working_ = false;
        terminated_ = true;
    }
    // Called outside the lock: the handler may call the state accessors, which take the
    // non-recursive mutex.
    if (onEndOfTask)
        onEndOfTask(*this);
}

void TConversionTask::RequestStop()
{
    engine_.RequestStop();
    std::lock_guard<std::mutex> lock(stateLock_);
    paused_ = false;
    stateChanged_.notify_all();
}

void TConversionTask::Pause()
{
    std::lock_guard<std::mutex> lock(stateLock_);
    // Only a worker-thread run is held; a run in the caller's thread is never paused.
    if (working_ && onWorker_)
        paused_ = true;
}

void TConversionTask::Resume()
{
    std::lock_guard<std::mutex> lock(stateLock_);
    paused_ = false;
    stateChanged_.notify_all();
}

void TConversionTask::WaitAtSafePoint()
{
    std::unique_lock<std::mutex> lock(stateLock_);
    // Resume and RequestStop both notify; the predicate rechecks the stop request, so a stop also
    // releases a paused run.
    stateChanged_.wait(lock, [this] { return !paused_ || engine_.StopRequested(); });
}

void TConversionTask::TerminateUnstarted()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (working_ || terminated_)
            return;
        // done_ is cleared so WaitDone blocks until the terminator thread's CloseAndEnd sets it
        // again.
        done_ = false;
    }
    if (terminator_.joinable())
        terminator_.join();
    // Its outputs were created but never written: they go, like any empty output.
    terminator_ = std::thread([this] { CloseAndEnd(); });
}

void TConversionTask::WaitDone()
{
    {
        // A conversion running in this very thread (a handler asking to stop) ends when control returns.
        std::lock_guard<std::mutex> lock(stateLock_);
        if (!done_ && runner_ == std::this_thread::get_id())
            return;
    }
    if (IsMainThread()) {
        // The main thread checks Done every 20 ms while pumping messages instead of blocking on
        // the condition variable.
        PumpMessagesUntil([this] { return Done(); }, std::chrono::milliseconds(20));
        return;
    }
    std::unique_lock<std::mutex> lock(stateLock_);
    stateChanged_.wait(lock, [this] { return done_; });
}

void TConversionTask::JoinThreads()
{
    // A thread cannot join itself (std::thread::join throws), so when this runs on the worker or
    // terminator thread, that thread is detached instead.
    for (std::thread* thread : {&worker_, &terminator_}) {
        if (thread->joinable() && thread->get_id() != std::this_thread::get_id())
            thread->join();
        else if (thread->joinable())
            thread->detach();
    }
}

} // namespace varno
