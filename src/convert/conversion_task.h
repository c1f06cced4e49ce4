// A task of the conversion component: one engine with its input probes and option records, and the
// state of its run (working, finished, failed), run on a worker thread or in the caller's thread.
// A task holds its files open only while it is being set up and while it converts: the records that
// set it up are kept, and its start opens the files again from them, so a batch of any size keeps the
// files of a few tasks open at a time.
#pragma once

#include "convert/convert_events.h"
#include "convert/task_output.h"
#include "convert/worker_process.h"
#include "engine/options/option_records.h"
#include "engine/transcode/transcoder.h"
#include "media/result.h"
#include "probe/media_probe.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varno {

// How a task converts in a worker process instead of on a thread of this one.
struct WorkerSetUp
{
    std::string Program;
    // What the worker draws on each picture; empty: nothing.
    std::string HookData;
    // The box the worker scales the preview pictures into; 0: as converted.
    int PictureWidth = 0;
    int PictureHeight = 0;
    WorkerLimits Limits;
    // Takes a worker started ahead, and has the next one started, so that a job need not wait for its
    // worker to load.
    bool Spare = false;
};

class ConversionTask
{
public:
    ConversionTask();
    // Stops a running conversion, waits for its thread and closes the files.
    ~ConversionTask();
    ConversionTask(const ConversionTask&) = delete;
    ConversionTask& operator=(const ConversionTask&) = delete;

    Transcoder& Engine() { return engine_; }
    std::vector<std::unique_ptr<MediaProbe>>& Probes() { return probes_; }
    const std::vector<InputOptions>& Inputs() const { return inputs_; }
    const std::vector<TaskOutput>& Outputs() const { return outputs_; }

    // Sets the engine up with the input record (an empty file name takes `fileName`) and opens the
    // input. On failure nothing of the attempt is kept.
    Result SetUpInput(const InputOptions& record, const std::string& fileName);
    // Sets up and opens one more output, with its record or, without one, the file alone; closed files
    // are opened again first. On failure nothing of the output is kept.
    Result SetUpOutput(const std::string& fileName, const OutputOptions* record);
    // Opens the files of a task that is not running again, set up from the kept records as they were
    // at first. On failure the files stay closed.
    Result OpenFiles();
    // Closes the files of a task that is not running (an output that got no data is deleted, as at the
    // end of a run) and frees the engine's state; the records stay for OpenFiles.
    void CloseFiles();
    bool FilesOpen() const;

    bool Working() const;
    bool Terminated() const;
    bool Finished() const;
    bool Failed() const;
    std::string FailureMessage() const;

    // Runs after the task ended, on the thread that ran it (or ended it, when it never started).
    std::function<void(ConversionTask& task)> onEndOfTask;
    // In a worker process: the worker's preview pictures, on the thread that serves the worker.
    std::function<void(Bitmap& picture, int frameNumber, std::int64_t pts)> onWorkerPicture;
    // Whether the run logs its start ("Converting ...") and its end; off where another process logs them.
    bool logsItsRun = true;
    // What the lines the task's run logs are marked with (ScopedLogTag); none when empty. Set it before
    // the start.
    std::string logTag;

    // Starts the conversion on a new worker thread with `priority`, or runs it in the calling thread.
    // A working or terminated task is not started again.
    void Start(bool onWorkerThread, WorkerPriority priority);
    // Converts in a worker process from the next start on; nothing: on a thread of this process.
    void UseWorker(std::optional<WorkerSetUp> worker) { workerSetUp_ = std::move(worker); }
    // Whether a working worker sends its preview pictures.
    void SetWorkerPictures(bool wanted);
    // Asks the conversion to end at its next safe point; a paused one is resumed to do so. A task asked
    // before it starts ends at once when it does.
    void RequestStop();
    // A handler of the task's events failed: a running task stops and fails with `message`.
    void FailFromHandler(const std::string& message);
    // Holds a conversion that runs on a worker thread at its next safe point, and lets it go on.
    void Pause();
    void Resume();
    // A task that was never started ends in the calling thread: its files are closed (its outputs got
    // no data and go) and its end is reported.
    void EndUnstarted();
    // True once the run (or the end of a never-started task) is over.
    bool Done() const;
    // Joins the worker thread once its run is over, which frees its stack; false while the run is not
    // over or when called on that very thread.
    bool JoinWorkerIfDone();
    // Waits for the worker thread to end (not on that very thread).
    void JoinWorker();
    // True on a thread while it runs a task's conversion (a handler called from within it).
    static bool RunningOnThisThread();

private:
    void Run();
    // Opens the files and converts; a failure to open fails the task.
    void OpenAndTranscode();
    void RunTwoPasses();
    void RunInWorker();
    std::shared_ptr<WorkerProcess> RunningWorker() const;
    void Fail(const std::string& message);
    Result OpenInput();
    Result OpenOutput(const TaskOutput& output);
    void CloseAndEnd();
    void LogStart();
    void LogEnd();
    void EndOfTask();
    void LogAndReportEnd();
    void WaitAtSafePoint();

    Transcoder engine_;
    std::vector<std::unique_ptr<MediaProbe>> probes_;
    std::vector<InputOptions> inputs_;
    std::vector<TaskOutput> outputs_;

    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    bool working_ = false;
    bool terminated_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool done_ = true;
    bool paused_ = false;
    bool onWorker_ = false;
    bool filesOpen_ = false;
    // A stop asked for while the run was still opening its files (opening sets the engine up afresh).
    bool stopAsked_ = false;
    std::string failureMessage_;
    std::optional<WorkerSetUp> workerSetUp_;
    WorkerPriority priority_ = WorkerPriority::Normal;
    std::shared_ptr<WorkerProcess> process_; // while a worker converts
    std::mutex workerLock_;                  // the thread object: started by one thread, joined by another
    std::thread worker_;
};

} // namespace varno
