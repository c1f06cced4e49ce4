#include "convert/convert_component.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "engine/options/task_setup.h"
#include "media/library_loader.h"
#include "media/logger.h"
#include "media/main_thread.h"
#include "media/text_printf.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
constexpr std::int64_t kPreviewInterval = 100000; // µs
constexpr int kPreviewWindowFlag = 1;
constexpr int kPreviewBitmapFlag = 2;
} // namespace

std::mutex& PreviewFlagsLock()
{
    static std::mutex lock;
    return lock;
}

ConvertComponent::ConvertComponent() = default;

ConvertComponent::~ConvertComponent()
{
    Stop(true);
    {
        std::lock_guard<std::mutex> lock(deliveryLock_);
        deliveryClosing_ = true;
        deliveryWaiting_.notify_all();
    }
    if (deliveryThread_.joinable())
        deliveryThread_.join();
    for (std::mutex* lock : {&hookLock_, &previewLock_, &progressLock_, &terminateLock_})
        std::lock_guard<std::mutex> waitForDelivery(*lock);
    tasks_.clear();
    extras_.clear();
}

void ConvertComponent::SetPreview(bool preview)
{
    std::lock_guard<std::mutex> lock(PreviewFlagsLock());
    preview_ = preview;
    for (auto& extra : extras_) {
        extra->PreviewFlags =
            (extra->PreviewFlags & ~kPreviewWindowFlag) | (preview ? kPreviewWindowFlag : 0);
        if (!preview)
            extra->Window.reset();
    }
    for (auto& task : tasks_)
        task->Engine().PreviewRequested = preview_ || previewBitmap_;
}

void ConvertComponent::SetPreviewBitmap(bool previewBitmap)
{
    std::lock_guard<std::mutex> lock(PreviewFlagsLock());
    previewBitmap_ = previewBitmap;
    for (auto& extra : extras_)
        extra->PreviewFlags =
            (extra->PreviewFlags & ~kPreviewBitmapFlag) | (previewBitmap ? kPreviewBitmapFlag : 0);
    for (auto& task : tasks_)
        task->Engine().PreviewRequested = preview_ || previewBitmap_;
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
        return -1;
    }
    CloseSetUpFiles();
    auto task = std::make_unique<ConversionTask>();
    auto extra = std::make_unique<TaskExtras>();
    extra->PreviewFlags = (preview_ ? kPreviewWindowFlag : 0) | (previewBitmap_ ? kPreviewBitmapFlag : 0);
    task->Engine().PreviewRequested = preview_ || previewBitmap_;
    std::string error;
    if (!task->SetUpInput(options ? *options : InputOptions{}, fileName, error)) {
        lastError_ = error;
        return -1;
    }
    InstallHandlers(*task);
    tasks_.push_back(std::move(task));
    extras_.push_back(std::move(extra));
    settingUp_ = tasks_.back().get();
    return static_cast<int>(tasks_.size()) - 1;
}

bool ConvertComponent::SetOutputFile(int taskIndex, const std::string& fileName,
                                            const OutputOptions* options)
{
    CheckNotWorking("SetOutputFile");
    try {
        ConversionTask& task = TaskAt(taskIndex);
        if (task.Outputs().size() >= static_cast<std::size_t>(kMaxFiles)) {
            lastError_ = FormatText("max output files %d reached", kMaxFiles);
            return false;
        }
        std::string error;
        if (!OpenForSetUp(task, error) || !task.SetUpOutput(fileName, options, error)) {
            lastError_ = error;
            return false;
        }
        // Only a task that asks for the hook pays for turning every picture into a bitmap and back.
        if (options && options->CustomHook) {
            task.Engine().CustomHookRequested = true;
            task.Engine().onCustomHook = [this, &task](EngineHookCall& call) {
                DeliverHook(task, call);
            };
        }
        return true;
    } catch (const std::exception& failure) {
        lastError_ = failure.what();
        return false;
    }
}

// Only the task being set up keeps its files open; the others open theirs again when they start.
bool ConvertComponent::OpenForSetUp(ConversionTask& task, std::string& error)
{
    if (settingUp_ != &task)
        CloseSetUpFiles();
    if (!task.OpenFiles(error))
        return false;
    settingUp_ = &task;
    return true;
}

void ConvertComponent::CloseSetUpFiles()
{
    if (settingUp_)
        settingUp_->CloseFiles();
    settingUp_ = nullptr;
}

void ConvertComponent::InstallHandlers(ConversionTask& task)
{
    Transcoder& engine = task.Engine();
    engine.onProgress = [this, &task](const ProgressReport& report) {
        DeliverProgress(task, report);
    };
    engine.onPreviewPicture = [this, &task](const AVFrame& picture) {
        DeliverPreview(task, picture);
    };
    task.onEndOfTask = [this](ConversionTask& ended) {
        TaskEnded(&ended);
    };
}

void ConvertComponent::StartTask(int parallel)
{
    CheckNotWorking("StartTask");
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        finishedCount_ = 0;
        nextIndex_ = 0;
        toStart_ = static_cast<int>(tasks_.size());
        allFinished_ = false;
        allDonePending_ = false;
        parallel_ = parallel > 0;
        parallelCount_ = parallel;
        working_ = true;
    }
    // The first task may go on with the files it was set up with; every other opens its own at its start.
    if (settingUp_ && (tasks_.empty() || settingUp_ != tasks_.front().get()))
        settingUp_->CloseFiles();
    settingUp_ = nullptr;
    if (tasks_.empty()) {
        TaskEnded(nullptr);
    } else {
        int started = 0;
        while (true) {
            {
                std::lock_guard<std::mutex> lock(scheduleLock_);
                if (toStart_ <= 0 || (parallel_ && started >= parallelCount_))
                    break;
            }
            StartNext();
            ++started;
        }
    }
    // Run in this thread, the tasks are over now; the last event comes after them, when no task is
    // on the stack any more (its handler may clear the list).
    if (!parallel_)
        DeliverAllDone();
}

void ConvertComponent::StartNext()
{
    JoinEndedWorkers();
    ConversionTask* task = nullptr;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (toStart_ <= 0)
            return;
        --toStart_;
        task = tasks_[static_cast<std::size_t>(nextIndex_++)].get();
    }
    task->Engine().ProgressInterval = static_cast<std::int64_t>(progressInterval_) * 1000;
    task->Start(parallel_, ThreadPriority);
}

// A batch of any length keeps the threads of only the last tasks or so.
void ConvertComponent::JoinEndedWorkers()
{
    std::vector<ConversionTask*> ended;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        ended.swap(endedOnWorkers_);
    }
    std::erase_if(ended, [](ConversionTask* task) { return task->JoinWorker(); });
    std::lock_guard<std::mutex> lock(scheduleLock_);
    endedOnWorkers_.insert(endedOnWorkers_.end(), ended.begin(), ended.end());
}

// The end of one task (`task` is null when there was none to run).
void ConvertComponent::TaskEnded(ConversionTask* task)
{
    bool startNext = false;
    {
        std::lock_guard<std::mutex> terminate(terminateLock_);
        if (task) {
            ReleasePreview(*task);
            TerminateInfo info;
            info.TaskIndex = IndexOf(*task);
            info.Finished = task->Finished();
            info.Exception = task->Failed();
            info.ExceptionMsg = task->FailureMessage();
            DeliverTerminate(info);
        }
        std::lock_guard<std::mutex> schedule(scheduleLock_);
        if (task) {
            ++finishedCount_;
            if (parallel_)
                endedOnWorkers_.push_back(task);
        }
        if (toStart_ <= 0) {
            if (finishedCount_ >= static_cast<int>(tasks_.size()) && !allFinished_)
                allDonePending_ = true;
        } else if (parallel_) {
            startNext = true;
        }
    }
    if (parallel_)
        DeliverAllDone();
    if (startNext)
        StartNext();
}

// An ended task's preview state (its last picture, scalers and window) goes with it.
void ConvertComponent::ReleasePreview(const ConversionTask& task)
{
    const int index = IndexOf(task);
    if (index < 0)
        return;
    TaskExtras& extra = *extras_[static_cast<std::size_t>(index)];
    std::lock_guard<std::mutex> flags(PreviewFlagsLock());
    ResetConverter(extra.Converter);
    extra.Window.reset();
}

void ConvertComponent::DeliverAllDone()
{
    {
        std::lock_guard<std::mutex> schedule(scheduleLock_);
        if (!allDonePending_)
            return;
        allDonePending_ = false;
        allFinished_ = true;
    }
    std::lock_guard<std::mutex> terminate(terminateLock_);
    TerminateInfo info;
    info.TaskIndex = -1;
    info.Finished = true;
    DeliverTerminate(info);
}

void ConvertComponent::DeliverTerminate(const TerminateInfo& info)
{
    if (!OnTerminate)
        return;
    if (!parallel_) {
        OnTerminate(*this, info);
        return;
    }
    std::lock_guard<std::mutex> lock(deliveryLock_);
    deliveries_.push_back(info);
    if (!deliveryRunning_) {
        deliveryRunning_ = true;
        if (deliveryThread_.joinable())
            deliveryThread_.join();
        deliveryThread_ = std::thread([this] { DeliveryLoop(); });
    }
    deliveryWaiting_.notify_all();
}

void ConvertComponent::DeliveryLoop()
{
    std::unique_lock<std::mutex> lock(deliveryLock_);
    while (true) {
        deliveryWaiting_.wait_for(lock, std::chrono::milliseconds(200),
                                  [this] { return !deliveries_.empty() || deliveryClosing_; });
        if (deliveries_.empty()) {
            // Idle for a while, or closing: the thread ends; the next event starts a new one.
            deliveryRunning_ = false;
            return;
        }
        const TerminateInfo info = deliveries_.front();
        deliveries_.pop_front();
        delivering_ = true;
        lock.unlock();
        if (OnTerminate)
            OnTerminate(*this, info);
        lock.lock();
        delivering_ = false;
        deliveryWaiting_.notify_all();
    }
}

// Returns once every terminate event handed to the delivery thread has been delivered, so that the
// owner may change or drop its handlers. The main thread keeps serving hand-offs meanwhile: a handler
// may be waiting for it.
void ConvertComponent::WaitForTerminateDeliveries()
{
    auto idle = [this] {
        std::lock_guard<std::mutex> lock(deliveryLock_);
        return deliveries_.empty() && !delivering_;
    };
    {
        std::lock_guard<std::mutex> lock(deliveryLock_);
        if (deliveryThread_.get_id() == std::this_thread::get_id())
            return; // a handler clearing the list: its own delivery is the one in progress
    }
    // A handler that handed the clear to the main thread waits for it there: waiting for that handler
    // would never end.
    if (idle() || InHandOff())
        return;
    if (IsMainThread()) {
        PumpMessagesUntil(idle);
        return;
    }
    std::unique_lock<std::mutex> lock(deliveryLock_);
    deliveryWaiting_.wait(lock, [this] { return deliveries_.empty() && !delivering_; });
}

void ConvertComponent::CallEvent(const std::function<void()>& call)
{
    if (TriggerEventInMainThread)
        CallInMainThread(call);
    else
        call();
}

void ConvertComponent::DeliverProgress(ConversionTask& task, const ProgressReport& report)
{
    if (!OnProgress)
        return;
    std::lock_guard<std::mutex> lock(progressLock_);
    progressInfo_.TaskIndex = IndexOf(task);
    progressInfo_.FileIndex = report.FileIndex;
    progressInfo_.Frame = report.FrameNumber;
    progressInfo_.FPS = report.Fps;
    progressInfo_.Quality = report.Quality;
    progressInfo_.BitRate = static_cast<float>(report.BitRate);
    progressInfo_.CurrentSize = report.Size;
    progressInfo_.CurrentDuration = report.Time;
    progressInfo_.TotalDuration = report.TotalDuration;
    CallEvent([this] { OnProgress(*this, &progressInfo_); });
}

void ConvertComponent::DeliverPreview(ConversionTask& task, const AVFrame& picture)
{
    const int index = IndexOf(task);
    if (index < 0)
        return;
    TaskExtras& extra = *extras_[static_cast<std::size_t>(index)];
    std::lock_guard<std::mutex> flags(PreviewFlagsLock());
    if (!extra.PreviewFlags)
        return;
    const std::int64_t now = av_gettime_relative();
    if (now - extra.LastPreview <= kPreviewInterval)
        return;
    extra.LastPreview = now;
    const bool converted =
        ConvertToBitmap(extra.Converter, picture.data, picture.linesize,
                        static_cast<AVPixelFormat>(picture.format), picture.height, picture.width);
    if (!converted)
        LoggerInstance().LogMessage(&task.Engine(), LogLevel::Error,
                                    "Cannot initialize the toRGB conversion context");
    const int frameNumber = task.Engine().DecodedPictures();
    if ((extra.PreviewFlags & kPreviewBitmapFlag) && OnPreviewBitmap) {
        if (!converted) {
            extra.PreviewFlags &= ~kPreviewBitmapFlag;
            return;
        }
        std::lock_guard<std::mutex> lock(previewLock_);
        previewInfo_.TaskIndex = index;
        previewInfo_.Bitmap = extra.Converter.Bitmap.get();
        previewInfo_.FrameNumber = frameNumber;
        previewInfo_.PTS = task.Engine().PictureTime();
        CallEvent([this] { OnPreviewBitmap(*this, previewInfo_); });
    } else if (extra.PreviewFlags & kPreviewWindowFlag) {
        if (!extra.Window && PreviewWindows)
            extra.Window = PreviewWindows();
        const bool open =
            converted && extra.Window &&
            extra.Window->ShowFrame(*extra.Converter.Bitmap, frameNumber, task.Engine().PictureTime());
        if (!open) {
            extra.PreviewFlags &= ~kPreviewWindowFlag;
            extra.Window.reset();
        }
    }
}

void ConvertComponent::DeliverHook(ConversionTask& task, EngineHookCall& call)
{
    if (!OnCustomHook)
        return;
    std::lock_guard<std::mutex> lock(hookLock_);
    hookInfo_.TaskIndex = IndexOf(task);
    hookInfo_.Bitmap = call.Picture;
    hookInfo_.FrameNumber = call.FrameNumber;
    hookInfo_.PTS = call.PTS;
    hookInfo_.Update = true;
    hookInfo_.StopHook = false;
    {
        std::lock_guard<std::mutex> canvas(call.Picture->CanvasLock());
        OnCustomHook(*this, &hookInfo_);
    }
    call.Update = hookInfo_.Update;
    call.StopHook = hookInfo_.StopHook;
}

void ConvertComponent::Pause()
{
    for (auto& task : tasks_)
        task->Pause();
}

void ConvertComponent::Resume()
{
    for (auto& task : tasks_)
        task->Resume();
}

void ConvertComponent::Stop(bool wait)
{
    // Waiting serves the main thread's messages, and an all-done handler among them may clear the
    // tasks the stop still walks; such a clear waits until the stop is over.
    ++stopping_;
    try {
        StopTasks(wait);
    } catch (...) {
        --stopping_;
        throw;
    }
    if (--stopping_ == 0 && clearAfterStop_.exchange(false))
        ClearTasks();
}

void ConvertComponent::StopTasks(bool wait)
{
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        toStart_ = 0;
        started = working_;
    }
    for (auto& task : tasks_) {
        if (task->Working()) {
            task->RequestStop();
            if (wait)
                task->WaitDone();
        } else if (started && !task->Terminated()) {
            task->TerminateUnstarted();
            if (wait)
                task->WaitDone();
        }
    }
    if (!parallel_)
        DeliverAllDone();
}

void ConvertComponent::RemoveTask(int index)
{
    CheckNotWorking("RemoveTask");
    if (settingUp_ == &TaskAt(index))
        settingUp_ = nullptr;
    tasks_.erase(tasks_.begin() + index);
    extras_.erase(extras_.begin() + index);
}

void ConvertComponent::ClearTasks()
{
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        if (working_ && !allFinished_)
            throw FFmpegException("Cannot ClearTasks while working.");
    }
    if (stopping_ > 0) {
        clearAfterStop_ = true;
        return;
    }
    WaitForTerminateDeliveries();
    settingUp_ = nullptr;
    tasks_.clear();
    extras_.clear();
    lastError_.clear();
    std::lock_guard<std::mutex> lock(scheduleLock_);
    endedOnWorkers_.clear();
    nextIndex_ = 0;
    toStart_ = 0;
    finishedCount_ = 0;
    parallel_ = false;
    working_ = false;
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
    std::string error;
    if (!task.Working() && !task.Terminated() && !OpenForSetUp(task, error))
        return nullptr;
    if (inputIndex < 0 || inputIndex >= static_cast<int>(task.Probes().size()))
        return nullptr;
    return task.Probes()[static_cast<std::size_t>(inputIndex)].get();
}

} // namespace varno
