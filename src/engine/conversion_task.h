// A task of the conversion component: one engine with its input probes and option records, and the
// state of its run (working, finished, failed), run on a worker thread or in the caller's thread.
#pragma once

#include "engine/convert_events.h"
#include "engine/ffmpeg_engine.h"
#include "engine/option_records.h"
#include "probe/av_probe.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varno {

class TConversionTask
{
public:
    TConversionTask();
    // Stops a running conversion, waits for its thread and closes the files.
    ~TConversionTask();
    TConversionTask(const TConversionTask&) = delete;
    TConversionTask& operator=(const TConversionTask&) = delete;

    TFFmpeg& Engine() { return engine_; }
    std::vector<std::unique_ptr<TAVProbe>>& Probes() { return probes_; }
    std::vector<TInputOptions>& Inputs() { return inputs_; }
    std::vector<TOutputOptions>& Outputs() { return outputs_; }

    bool Working() const;
    bool Terminated() const;
    bool Finished() const;
    bool Failed() const;
    std::string FailureMessage() const;

    // Runs after the task ended, on the thread that ran it.
    std::function<void(TConversionTask& task)> onEndOfTask;

    // Starts the conversion on a new worker thread with `priority`, or runs it in the calling thread.
    // A working or terminated task is not started again.
    void Start(bool onWorkerThread, TThreadPriority priority);
    // Asks the conversion to end at its next safe point; a paused one is resumed to do so.
    void RequestStop();
    // Holds a conversion that runs on a worker thread at its next safe point, and lets it go on.
    void Pause();
    void Resume();
    // A task that was never started: its end-of-task step runs on a short-lived thread.
    void TerminateUnstarted();
    // True once the run (or the end of a never-started task) is over.
    bool Done() const;
    // Blocks until Done(); on the main thread it keeps serving hand-offs and window messages.
    void WaitDone();

private:
    void Run();
    void Fail(const std::string& message);
    void CloseAndEnd();
    void EndOfTask();
    void WaitAtSafePoint();
    void JoinThreads();

    TFFmpeg engine_;
    std::vector<std::unique_ptr<TAVProbe>> probes_;
    std::vector<TInputOptions> inputs_;
    std::vector<TOutputOptions> outputs_;

    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    bool working_ = false;
    bool terminated_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool done_ = true;
    bool paused_ = false;
    bool onWorker_ = false;
    std::string failureMessage_;
    std::thread::id runner_;
    std::thread worker_;
    std::thread terminator_;
};

} // namespace varno
