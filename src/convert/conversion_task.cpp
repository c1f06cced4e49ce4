#include "convert/conversion_task.h"

#include "convert/failed_outputs.h"
#include "convert/thread_priority.h"
#include "convert/two_pass.h"
#include "engine/options/task_setup.h"
#include "media/log_tag.h"
#include "media/logger.h"

#include <malloc.h>

namespace varno {

namespace {
thread_local int runsOnThisThread = 0;
} // namespace

ConversionTask::ConversionTask()
{
    engine_.onSafePoint = [this] {
        WaitAtSafePoint();
    };
}

ConversionTask::~ConversionTask()
{
    RequestStop();
    JoinWorker();
    for (auto& probe : probes_)
        probe->CloseFile();
    engine_.CloseAll();
}

bool ConversionTask::Working() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return working_;
}

bool ConversionTask::Terminated() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return terminated_;
}

bool ConversionTask::Finished() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return finished_;
}

bool ConversionTask::Failed() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return failed_;
}

std::string ConversionTask::FailureMessage() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return failureMessage_;
}

bool ConversionTask::FilesOpen() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return filesOpen_;
}

Result ConversionTask::SetUpInput(const InputOptions& record, const std::string& fileName)
{
    CloseFiles();
    InputOptions input = record;
    if (input.FileName.empty())
        input.FileName = fileName;
    inputs_.assign(1, input);
    // The task's own lasting objects are made before its files open, so that in a long batch they lie
    // together instead of scattered between what each opening allocates and frees again.
    if (probes_.empty())
        probes_.push_back(std::make_unique<MediaProbe>());
    outputs_.reserve(1);
    Result opened = OpenFiles();
    if (!opened)
        inputs_.clear();
    return opened;
}

Result ConversionTask::SetUpOutput(const std::string& fileName, const OutputOptions* record)
{
    if (Result opened = OpenFiles(); !opened)
        return opened;
    TaskOutput output{fileName, std::nullopt};
    if (record) {
        OutputOptions applied = *record;
        if (Result set = SetUpTaskOutput(engine_, applied, fileName); !set)
            return set;
        output.FileName = applied.FileName;
        output.Record = applied;
    } else if (Result opened = OpenOutput(output); !opened) {
        return opened;
    }
    outputs_.push_back(std::move(output));
    return {};
}

Result ConversionTask::OpenInput()
{
    InputOptions input = inputs_.front();
    if (Result set = SetUpTaskInput(engine_, input, input.FileName); !set)
        return set;
    if (probes_.empty())
        probes_.push_back(std::make_unique<MediaProbe>());
    probes_.front()->AttachContext(engine_.InputContext(0));
    return {};
}

Result ConversionTask::OpenOutput(const TaskOutput& output)
{
    if (output.Record) {
        OutputOptions record = *output.Record;
        return SetUpTaskOutput(engine_, record, output.FileName);
    }
    if (engine_.OpenOutput(output.FileName, false) < 0)
        return Result::Failure(engine_.LastError());
    return {};
}

Result ConversionTask::OpenFiles()
{
    if (FilesOpen())
        return {};
    Result opened;
    try {
        if (!inputs_.empty())
            opened = OpenInput();
        for (std::size_t index = 0; opened && index < outputs_.size(); ++index)
            opened = OpenOutput(outputs_[index]);
    } catch (const std::exception& failure) {
        opened = Result::Failure(failure.what());
    }
    if (!opened) {
        CloseFiles();
        return opened;
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    filesOpen_ = true;
    return {};
}

void ConversionTask::CloseFiles()
{
    for (auto& probe : probes_)
        probe->CloseFile();
    engine_.Release();
    std::lock_guard<std::mutex> lock(stateLock_);
    filesOpen_ = false;
}

bool ConversionTask::Done() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return done_;
}

void ConversionTask::Fail(const std::string& message)
{
    LoggerInstance().LogMessage(&engine_, LogLevel::Quiet, message);
    std::lock_guard<std::mutex> lock(stateLock_);
    failed_ = true;
    // A run whose output could not be closed cleanly did not finish, whatever the loop said.
    finished_ = false;
    failureMessage_ = message;
}

void ConversionTask::Start(bool onWorkerThread, WorkerPriority priority)
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (working_ || terminated_)
            return;
    }
    const char* refusal = outputs_.empty()  ? "At least one output file must be specified"
                          : inputs_.empty() ? "At least one input file must be specified"
                                            : nullptr;
    if (refusal) {
        CloseFiles();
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
        priority_ = priority;
    }
    if (!onWorkerThread) {
        Run();
        return;
    }
    JoinWorker();
    std::lock_guard<std::mutex> lock(workerLock_);
    worker_ = std::thread([this, priority] {
        ApplyThreadPriority(priority);
        Run();
    });
}

void ConversionTask::Run()
{
    ++runsOnThisThread;
    struct RunEnds
    {
        ~RunEnds() { --runsOnThisThread; }
    } runEnds;
    const ScopedLogTag tag(logTag);
    if (workerSetUp_) {
        RunInWorker();
        return;
    }
    LogStart();
    if (WantsTwoPasses(outputs_)) {
        RunTwoPasses();
        return;
    }
    OpenAndTranscode();
    CloseAndEnd();
}

void ConversionTask::OpenAndTranscode()
{
    // The files open here, on the thread that converts, so a slow source does not hold the caller up.
    if (const Result opened = OpenFiles(); !opened) {
        Fail(opened.Error());
        return;
    }
    {
        // Opening set the engine up afresh, which forgets a stop asked for meanwhile.
        std::lock_guard<std::mutex> lock(stateLock_);
        if (stopAsked_)
            engine_.RequestStop();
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
}

// Both passes run on this thread with the task's own records swapped for each pass's, so that opening,
// stopping, pausing and failing behave as in a single pass. The records are the task's own again, and
// the statistics are gone, before the end is reported, however the task ended.
void ConversionTask::RunTwoPasses()
{
    const std::vector<TaskOutput> taskOutputs = outputs_;
    const std::function<void(const ProgressReport&)> progress = engine_.onProgress;
    // A worker process is given the folder by the run that started it, which removes it even when the
    // worker dies.
    const std::string given = GivenPassFolder(taskOutputs);
    std::optional<PassFolder> folder;
    if (given.empty())
        folder.emplace();
    const std::string folderPath = folder ? folder->Path() : given;
    if (folderPath.empty())
        Fail("Cannot make a folder for the statistics of the first pass");
    for (int pass = 1; pass <= 2 && !Failed(); ++pass) {
        CloseFiles();
        outputs_ = PassOutputs(taskOutputs, pass, folderPath);
        engine_.onProgress = [progress, pass](const ProgressReport& report) {
            if (progress)
                progress(PassProgress(report, pass));
        };
        OpenAndTranscode();
        if (pass == 2 || Failed() || !Finished())
            break;
        // The first pass's statistics are complete only once its files are closed.
        try {
            engine_.CloseAllChecked();
        } catch (const std::exception& failure) {
            Fail(failure.what());
        }
    }
    outputs_ = taskOutputs;
    engine_.onProgress = progress;
    folder.reset();
    CloseAndEnd();
}

// The worker opens the files, converts, logs and reports; this thread relays its events and ends the
// task as the worker told, or, when the worker died, fails it and removes what it left of its outputs.
void ConversionTask::RunInWorker()
{
    // The set-up may have left the files open here; the worker opens its own.
    CloseFiles();
    LogStart();
    WorkerJob job;
    job.Input = inputs_.front();
    job.Outputs = outputs_;
    std::optional<PassFolder> passFolder;
    if (WantsTwoPasses(outputs_)) {
        passFolder.emplace();
        GivePassFolder(job.Outputs, passFolder->Path());
    }
    job.HookData = workerSetUp_->HookData;
    job.Priority = priority_;
    job.ProgressIntervalMs = static_cast<int>(engine_.ProgressInterval / 1000);
    job.Pictures = engine_.PreviewRequested;
    job.PictureWidth = workerSetUp_->PictureWidth;
    job.PictureHeight = workerSetUp_->PictureHeight;
    job.Level = LoggerInstance().Level();

    auto process = std::make_shared<WorkerProcess>();
    WorkerEnd end;
    if (const Result started = process->Start(workerSetUp_->Program, job, workerSetUp_->Spare); !started) {
        end = {false, true, started.Error()};
    } else {
        bool stop = false;
        bool pause = false;
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            process_ = process;
            stop = stopAsked_;
            pause = paused_;
        }
        if (stop)
            process->RequestStop();
        else if (pause)
            process->Pause();
        WorkerEvents events;
        events.Progress = [this](const ProgressReport& report) {
            if (engine_.onProgress)
                engine_.onProgress(report);
        };
        events.Picture = [this](Bitmap& picture, int frameNumber, std::int64_t pts) {
            if (onWorkerPicture)
                onWorkerPicture(picture, frameNumber, pts);
        };
        events.Log = [this](LogLevel level, const std::string& text) {
            LoggerInstance().LogMessage(&engine_, level, text);
        };
        end = process->Serve(events, workerSetUp_->Limits);
        std::lock_guard<std::mutex> lock(stateLock_);
        process_.reset();
    }
    if (end.Failed) {
        Fail(end.Message);
        std::vector<std::string> outputs;
        for (const TaskOutput& output : outputs_)
            outputs.push_back(output.FileName);
        RemoveOutputsOfFailedTask(outputs);
    } else {
        std::lock_guard<std::mutex> lock(stateLock_);
        finished_ = end.Finished;
    }
    passFolder.reset();
    LogAndReportEnd();
}

std::shared_ptr<WorkerProcess> ConversionTask::RunningWorker() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return process_;
}

void ConversionTask::SetWorkerPictures(bool wanted)
{
    if (const std::shared_ptr<WorkerProcess> process = RunningWorker())
        process->SetPictures(wanted);
}

// The last steps of every task, run or not: its files are closed (empty outputs go, and every output
// of a failed task) and its engine state freed, then its end is reported; each step runs even when the
// one before failed.
void ConversionTask::CloseAndEnd()
{
    const std::vector<std::string> outputs = engine_.OutputFileNames();
    try {
        for (auto& probe : probes_)
            probe->CloseFile();
        engine_.CloseAllChecked();
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
    if (Failed())
        RemoveOutputsOfFailedTask(outputs);
    try {
        CloseFiles();
        // The conversion's memory goes back to the system now: in a long batch the heaps of the worker
        // threads would otherwise keep what each task left scattered between its allocations.
        malloc_trim(0);
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
    LogAndReportEnd();
}

// The end of a run, however it went: logged, reported, and the task done.
void ConversionTask::LogAndReportEnd()
{
    LogEnd();
    try {
        EndOfTask();
    } catch (const std::exception& failure) {
        Fail(failure.what());
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    done_ = true;
    stateChanged_.notify_all();
}

void ConversionTask::EndOfTask()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        working_ = false;
        terminated_ = true;
    }
    if (onEndOfTask)
        onEndOfTask(*this);
}

void ConversionTask::RequestStop()
{
    {
        // Noted before the engine is told, so a run that is still opening its files sees one or the other.
        std::lock_guard<std::mutex> lock(stateLock_);
        stopAsked_ = true;
        paused_ = false;
        stateChanged_.notify_all();
    }
    engine_.RequestStop();
    if (const std::shared_ptr<WorkerProcess> process = RunningWorker())
        process->RequestStop();
}

void ConversionTask::Pause()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (!working_ || !onWorker_)
            return;
        paused_ = true;
    }
    // A worker process is held whole, its threads and all.
    if (const std::shared_ptr<WorkerProcess> process = RunningWorker())
        process->Pause();
}

void ConversionTask::Resume()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        paused_ = false;
        stateChanged_.notify_all();
    }
    if (const std::shared_ptr<WorkerProcess> process = RunningWorker())
        process->Resume();
}

void ConversionTask::WaitAtSafePoint()
{
    std::unique_lock<std::mutex> lock(stateLock_);
    stateChanged_.wait(lock, [this] { return !paused_ || engine_.StopRequested(); });
}

void ConversionTask::FailFromHandler(const std::string& message)
{
    if (!Working())
        return;
    Fail(message);
    RequestStop();
}

void ConversionTask::EndUnstarted()
{
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (working_ || terminated_)
            return;
        done_ = false;
    }
    const ScopedLogTag tag(logTag);
    CloseAndEnd();
}

// A log of a run names each job's files at its start and tells how it ended.
void ConversionTask::LogStart()
{
    if (!logsItsRun)
        return;
    std::string message = "Converting " + (inputs_.empty() ? std::string() : inputs_.front().FileName);
    for (const TaskOutput& output : outputs_)
        message += " to " + output.FileName;
    LoggerInstance().LogMessage(&engine_, LogLevel::Info, message);
}

void ConversionTask::LogEnd()
{
    if (!logsItsRun)
        return;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        message = failed_     ? "Failed: " + failureMessage_
                  : finished_ ? std::string("Converted")
                  : working_  ? std::string("Stopped")
                              : std::string("Not started");
    }
    LoggerInstance().LogMessage(&engine_, LogLevel::Info, message);
}

bool ConversionTask::RunningOnThisThread()
{
    return runsOnThisThread > 0;
}

bool ConversionTask::JoinWorkerIfDone()
{
    if (!Done())
        return false;
    std::lock_guard<std::mutex> lock(workerLock_);
    if (worker_.get_id() == std::this_thread::get_id())
        return false;
    if (worker_.joinable())
        worker_.join();
    return true;
}

void ConversionTask::JoinWorker()
{
    std::lock_guard<std::mutex> lock(workerLock_);
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id())
        worker_.join();
    else if (worker_.joinable())
        worker_.detach();
}

} // namespace varno
