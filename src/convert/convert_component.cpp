#include "convert/convert_component.h"

#include "engine/options/task_setup.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/library_loader.h"
#include "media/main_thread.h"
#include "media/text_printf.h"

namespace varno {

namespace {
int PreviewKinds(bool window, bool bitmap)
{
    return (window ? KindBit(PreviewKind::Window) : 0) | (bitmap ? KindBit(PreviewKind::Bitmap) : 0);
}
} // namespace

ConvertComponent::ConvertComponent() : self_(std::make_shared<std::atomic<ConvertComponent*>>(this)) {}

ConvertComponent::~ConvertComponent()
{
    *self_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        toStart_ = 0;
        stopped_ = true;
    }
    for (auto& task : tasks_)
        task->RequestStop();
    WaitForTheEnds();
    JoinAllWorkers();
    tasks_.clear();
    slots_.clear();
}

void ConvertComponent::SetPreview(bool preview)
{
    preview_ = preview;
    for (auto& task : tasks_)
        task->SetWorkerPictures(preview_ || previewBitmap_);
    for (auto& slots : slots_) {
        if (preview) {
            slots->PreviewKinds |= KindBit(PreviewKind::Window);
        } else {
            slots->PreviewKinds &= ~KindBit(PreviewKind::Window);
            slots->Window.reset();
        }
    }
}

void ConvertComponent::SetPreviewBitmap(bool previewBitmap)
{
    previewBitmap_ = previewBitmap;
    for (auto& task : tasks_)
        task->SetWorkerPictures(preview_ || previewBitmap_);
    for (auto& slots : slots_) {
        if (previewBitmap)
            slots->PreviewKinds |= KindBit(PreviewKind::Bitmap);
        else
            slots->PreviewKinds &= ~KindBit(PreviewKind::Bitmap);
    }
}

bool ConvertComponent::LoadLibraries(const std::string&)
{
    if (LoaderInstance().LoadLibrarySet(kEngineLibraries))
        return true;
    lastError_ = LoaderInstance().LastError();
    return false;
}

void ConvertComponent::CheckNotWorking(const char* operation) const
{
    std::lock_guard<std::mutex> lock(scheduleLock_);
    if (working_)
        throw FFmpegException(FormatText("Cannot %s while working.", operation));
}

ConversionTask& ConvertComponent::TaskAt(int index)
{
    if (index < 0 || index >= static_cast<int>(tasks_.size()))
        throw FFmpegException(FormatText("List index out of bounds (%d)", index));
    return *tasks_[static_cast<std::size_t>(index)];
}

int ConvertComponent::IndexOf(const ConversionTask& task) const
{
    for (std::size_t index = 0; index < tasks_.size(); ++index) {
        if (tasks_[index].get() == &task)
            return static_cast<int>(index);
    }
    return -1;
}

int ConvertComponent::AddTask(const std::string& fileName, const InputOptions* options)
{
    CheckNotWorking("AddTask");
    if (!LoaderInstance().AllLoaded(kEngineLibraries)) {
        lastError_ = "The media libraries are not loaded.";
        return kNoTask;
    }
    CloseSetUpFiles();
    auto task = std::make_unique<ConversionTask>();
    auto slots = std::make_shared<TaskEventSlots>();
    slots->PreviewKinds = PreviewKinds(preview_, previewBitmap_);
    task->Engine().PreviewRequested = preview_ || previewBitmap_;
    if (const Result set = task->SetUpInput(options ? *options : InputOptions{}, fileName); !set) {
        lastError_ = set.Error();
        return kNoTask;
    }
    InstallHandlers(*task, slots);
    tasks_.push_back(std::move(task));
    slots_.push_back(std::move(slots));
    hookData_.emplace_back();
    settingUp_ = tasks_.back().get();
    return static_cast<int>(tasks_.size()) - 1;
}

bool ConvertComponent::SetOutputFile(int taskIndex, const std::string& fileName, const OutputOptions* options)
{
    CheckNotWorking("SetOutputFile");
    try {
        ConversionTask& task = TaskAt(taskIndex);
        if (task.Outputs().size() >= static_cast<std::size_t>(kMaxFiles)) {
            lastError_ = FormatText("max output files %d reached", kMaxFiles);
            return false;
        }
        Result set = OpenForSetUp(task);
        if (set)
            set = task.SetUpOutput(fileName, options);
        if (!set) {
            lastError_ = set.Error();
            return false;
        }
        // Only a task that asks for the hook pays for turning every picture into a bitmap and back.
        if (options && options->CustomHook) {
            task.Engine().CustomHookRequested = true;
            task.Engine().onCustomHook = [this, &task](EngineHookCall& call) {
                DeliverHook(task, call);
            };
            task.Engine().onPlanarHook = [this, &task](EnginePlanarCall& call) {
                DeliverPlanarHook(task, call);
            };
        }
        return true;
    } catch (const std::exception& failure) {
        lastError_ = failure.what();
        return false;
    }
}

void ConvertComponent::SetTaskHookData(int taskIndex, std::string data)
{
    CheckNotWorking("SetTaskHookData");
    TaskAt(taskIndex);
    hookData_[static_cast<std::size_t>(taskIndex)] = std::move(data);
}

void ConvertComponent::SetTaskLogTag(int taskIndex, std::string tag)
{
    CheckNotWorking("SetTaskLogTag");
    TaskAt(taskIndex).logTag = std::move(tag);
}

// Only the task being set up keeps its files open; the others open theirs again when they start.
Result ConvertComponent::OpenForSetUp(ConversionTask& task)
{
    if (settingUp_ != &task)
        CloseSetUpFiles();
    Result opened = task.OpenFiles();
    if (opened)
        settingUp_ = &task;
    return opened;
}

void ConvertComponent::CloseSetUpFiles()
{
    if (settingUp_)
        settingUp_->CloseFiles();
    settingUp_ = nullptr;
}

void ConvertComponent::InstallHandlers(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots)
{
    Transcoder& engine = task.Engine();
    engine.onProgress = [this, &task, slots](const ProgressReport& report) {
        DeliverProgress(task, slots, report);
    };
    engine.onPreviewPicture = [this, &task, slots](const AVFrame& picture) {
        DeliverPreview(task, slots, picture);
    };
    task.onWorkerPicture = [this, &task, slots](Bitmap& picture, int frameNumber, std::int64_t pts) {
        const int kinds = slots->PreviewKinds;
        const bool asBitmap = (kinds & KindBit(PreviewKind::Bitmap)) && OnPreviewBitmap;
        if (asBitmap || (kinds & KindBit(PreviewKind::Window)))
            DeliverPreviewBitmap(task, slots, picture, frameNumber, pts, asBitmap);
    };
    task.onEndOfTask = [this, slots](ConversionTask& ended) {
        TaskEnded(ended, slots);
    };
}

void ConvertComponent::StartTask(int parallel)
{
    CheckNotWorking("StartTask");
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        nextIndex_ = 0;
        toStart_ = static_cast<int>(tasks_.size());
        running_ = 0;
        allFinished_ = false;
        allDoneRaised_ = false;
        stopped_ = false;
        parallel_ = parallel > 0;
        parallelCount_ = parallel > 0 ? parallel : 1;
        working_ = true;
        paused_ = false;
    }
    // The tasks post their events to the main thread, which is this one as a rule.
    PrepareMainThreadWakeUp();
    // The first task may go on with the files it was set up with; every other opens its own at its start.
    if (settingUp_ && (tasks_.empty() || settingUp_ != tasks_.front().get()))
        settingUp_->CloseFiles();
    settingUp_ = nullptr;
    Schedule();
}

// Starts tasks until as many run as may, or ends the tasks not started after a stop once none runs.
// Whichever thread finds the others already scheduling leaves it to them: a thread that starts a task
// in itself (StartTask(0)) or that ends one at once goes on with the next when that returns.
void ConvertComponent::Schedule()
{
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (scheduling_)
            return;
        scheduling_ = true;
        scheduler_ = std::this_thread::get_id();
    }
    JoinEndedWorkers();
    while (true) {
        ConversionTask* task = nullptr;
        bool endUnstarted = false;
        bool allDone = false;
        bool onWorker = false;
        {
            std::lock_guard<std::mutex> lock(scheduleLock_);
            const bool mayStart = toStart_ > 0 && running_ < (stopped_ ? 1 : parallelCount_);
            if (mayStart) {
                --toStart_;
                ++running_;
                task = tasks_[static_cast<std::size_t>(nextIndex_++)].get();
                endUnstarted = stopped_;
                onWorker = parallel_;
            } else {
                scheduling_ = false;
                scheduler_ = {};
                allDone = working_ && toStart_ <= 0 && running_ == 0 && !allDoneRaised_;
                allDoneRaised_ = allDoneRaised_ || allDone;
                scheduleChanged_.notify_all();
            }
        }
        if (!task) {
            if (allDone)
                RaiseAllDone();
            return;
        }
        if (endUnstarted) {
            task->EndUnstarted();
        } else {
            Transcoder& engine = task->Engine();
            engine.ProgressInterval = static_cast<std::int64_t>(progressInterval_) * 1000;
            engine.ReportClock = Now;
            engine.PreviewRequested = preview_ || previewBitmap_;
            if (WorkerProgram.empty())
                task->UseWorker(std::nullopt);
            else
                task->UseWorker(
                    WorkerSetUp{WorkerProgram, hookData_[static_cast<std::size_t>(IndexOf(*task))],
                                WorkerPictureWidth, WorkerPictureHeight, WorkerTimeouts, KeepSpareWorker});
            task->logsItsRun = LogTaskRuns;
            task->Start(onWorker, ThreadPriority);
            // A task that starts while the others are paused waits with them.
            if (paused_)
                task->Pause();
        }
    }
}

// A batch of any length keeps the threads of only the last tasks or so.
void ConvertComponent::JoinEndedWorkers()
{
    std::vector<ConversionTask*> ended;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        ended.swap(endedOnWorkers_);
    }
    std::erase_if(ended, [](ConversionTask* task) { return task->JoinWorkerIfDone(); });
    std::lock_guard<std::mutex> lock(scheduleLock_);
    endedOnWorkers_.insert(endedOnWorkers_.end(), ended.begin(), ended.end());
}

// After the last end no worker touches the component again, once its thread is over.
void ConvertComponent::JoinAllWorkers()
{
    for (auto& task : tasks_)
        task->JoinWorker();
    std::lock_guard<std::mutex> lock(scheduleLock_);
    endedOnWorkers_.clear();
}

// The end of one task, on the thread that ran or ended it. Its terminate event is raised before the
// count drops, so the all-done event, raised when the count reaches zero, comes after it.
void ConvertComponent::TaskEnded(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots)
{
    ResetConverter(slots->Converter);
    TerminateInfo info;
    info.TaskIndex = IndexOf(task);
    info.Finished = task.Finished();
    info.Exception = task.Failed();
    info.ExceptionMsg = task.FailureMessage();
    RaiseTerminate(info, slots);
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        --running_;
        if (parallel_)
            endedOnWorkers_.push_back(&task);
        scheduleChanged_.notify_all();
    }
    Schedule();
}

void ConvertComponent::Pause()
{
    paused_ = true;
    for (auto& task : tasks_)
        task->Pause();
}

void ConvertComponent::Resume()
{
    paused_ = false;
    for (auto& task : tasks_)
        task->Resume();
}

void ConvertComponent::Stop(bool wait)
{
    std::vector<ConversionTask*> started;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (!working_)
            return;
        stopped_ = true;
        for (int index = 0; index < nextIndex_; ++index)
            started.push_back(tasks_[static_cast<std::size_t>(index)].get());
    }
    for (ConversionTask* task : started) {
        if (!task->Terminated())
            task->RequestStop();
    }
    // When none runs any more, the ones not started end here and now.
    Schedule();
    if (wait)
        WaitForTheEnds();
}

// Until every task has ended. The main thread serves its events meanwhile, up to the all-done event,
// whose handler may clear the tasks: the wait reads only the component's counters. A component going
// away waits for the ends only, which never need the main thread. A handler on a task's own thread, or
// on the thread that starts the tasks, cannot wait for them: they end when the handler returns.
void ConvertComponent::WaitForTheEnds()
{
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (scheduling_ && scheduler_ == std::this_thread::get_id())
            return;
    }
    if (ConversionTask::RunningOnThisThread())
        return;
    const bool delivered = *self_ != nullptr;
    auto over = [this, delivered] {
        if (!working_)
            return true;
        return delivered ? allFinished_ : toStart_ <= 0 && running_ == 0;
    };
    // A component going away does not pump: the window that owns it may be half destroyed.
    if (delivered && IsMainThread()) {
        WaitServingMainThread([&] {
            std::lock_guard<std::mutex> lock(scheduleLock_);
            return over();
        });
        return;
    }
    std::unique_lock<std::mutex> lock(scheduleLock_);
    scheduleChanged_.wait(lock, over);
}

void ConvertComponent::RemoveTask(int index)
{
    CheckNotWorking("RemoveTask");
    if (settingUp_ == &TaskAt(index))
        settingUp_ = nullptr;
    tasks_.erase(tasks_.begin() + index);
    slots_.erase(slots_.begin() + index);
    hookData_.erase(hookData_.begin() + index);
}

void ConvertComponent::ClearTasks()
{
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (working_ && !allFinished_)
            throw FFmpegException("Cannot ClearTasks while working.");
    }
    JoinAllWorkers();
    settingUp_ = nullptr;
    tasks_.clear();
    slots_.clear();
    hookData_.clear();
    lastError_.clear();
    std::lock_guard<std::mutex> lock(scheduleLock_);
    nextIndex_ = 0;
    toStart_ = 0;
    running_ = 0;
    parallel_ = false;
    working_ = false;
    stopped_ = false;
    allDoneRaised_ = false;
    allFinished_ = false;
}

int ConvertComponent::TaskCount() const
{
    return static_cast<int>(tasks_.size());
}

MediaProbe* ConvertComponent::InputProbe(int taskIndex, int inputIndex)
{
    ConversionTask& task = TaskAt(taskIndex);
    // A task not yet started describes its input from the file, opened again when it was closed.
    if (!task.Working() && !task.Terminated() && !OpenForSetUp(task))
        return nullptr;
    if (inputIndex < 0 || inputIndex >= static_cast<int>(task.Probes().size()))
        return nullptr;
    return task.Probes()[static_cast<std::size_t>(inputIndex)].get();
}

} // namespace varno
