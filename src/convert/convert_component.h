// `ConvertComponent`: the list of conversion tasks the windows hand their jobs to. It starts the
// tasks one after another or several at once on worker threads, relays progress, preview pictures,
// the per-frame hook and the end of each task as events, and offers pause, resume and stop.
#pragma once

#include "convert/conversion_task.h"
#include "convert/convert_events.h"
#include "engine/options/option_records.h"
#include "devices/preview_window.h"
#include "media/base_component.h"
#include "media/bitmap_converter.h"
#include "probe/media_probe.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varno {

class ConvertComponent : public MediaComponent
{
public:
    using ProgressHandler = std::function<void(ConvertComponent& sender, ProgressInfo* info)>;
    using TerminateHandler = std::function<void(ConvertComponent& sender, const TerminateInfo& info)>;
    using PreviewBitmapHandler =
        std::function<void(ConvertComponent& sender, const PreviewInfo& info)>;
    using CustomHookEventHandler = std::function<void(ConvertComponent& sender, HookInfo* info)>;

    ConvertComponent();
    ~ConvertComponent() override;

    std::string About;
    static constexpr const char* Version = "3.3";

    bool Preview() const { return preview_; }
    void SetPreview(bool preview);
    bool PreviewBitmap() const { return previewBitmap_; }
    void SetPreviewBitmap(bool previewBitmap);
    // Milliseconds between two progress events of a task; values up to 100 are stored as 100.
    int ProgressInterval() const { return progressInterval_; }
    void SetProgressInterval(int milliseconds)
    {
        progressInterval_ = milliseconds <= 100 ? 100 : milliseconds;
    }
    WorkerPriority ThreadPriority = WorkerPriority::Normal;
    bool TriggerEventInMainThread = true;

    CustomHookEventHandler OnCustomHook;
    PreviewBitmapHandler OnPreviewBitmap;
    ProgressHandler OnProgress;
    // In parallel mode the end of a task arrives on a delivery thread of the component's own. ClearTasks
    // returns only after every handed-over event has been delivered, so handlers may be changed after it.
    TerminateHandler OnTerminate;
    // Makes the floating preview windows (the windows supply them).
    PreviewWindowFactory PreviewWindows;

    const std::string& LastError() const { return lastError_; }

    bool LoadLibraries(const std::string& folder);
    // The new task's index, or -1 with LastError() set.
    int AddTask(const std::string& fileName, const InputOptions* options = nullptr);
    bool SetOutputFile(int taskIndex, const std::string& fileName, const OutputOptions* options = nullptr);
    // Starts the tasks: up to `parallel` at once on worker threads (returns at once), or one after
    // another in the calling thread when `parallel` <= 0 (returns when all have run).
    void StartTask(int parallel);
    void Pause();
    void Resume();
    // No further task starts; every task is stopped. With `wait` the call returns once each has ended.
    void Stop(bool wait);
    void RemoveTask(int index);
    void ClearTasks();
    int TaskCount() const;
    MediaProbe* InputProbe(int taskIndex, int inputIndex);
    // The component's own probe, for the caller's general use.
    MediaProbe& Probe() { return probe_; }

private:
    void CheckNotWorking(const char* operation) const;
    void StopTasks(bool wait);
    ConversionTask& TaskAt(int index);
    int IndexOf(const ConversionTask& task) const;
    void InstallHandlers(ConversionTask& task);
    bool OpenForSetUp(ConversionTask& task, std::string& error);
    void CloseSetUpFiles();
    void ReleasePreview(const ConversionTask& task);
    void StartNext();
    void JoinEndedWorkers();
    void TaskEnded(ConversionTask* task);
    void DeliverAllDone();
    void DeliverTerminate(const TerminateInfo& info);
    void DeliveryLoop();
    void WaitForTerminateDeliveries();
    void CallEvent(const std::function<void()>& call);
    void DeliverPreview(ConversionTask& task, const AVFrame& picture);
    void DeliverHook(ConversionTask& task, EngineHookCall& call);
    void DeliverProgress(ConversionTask& task, const ProgressReport& report);

    struct TaskExtras
    {
        BitmapConverter Converter;
        std::unique_ptr<PreviewWindow> Window;
        std::int64_t LastPreview = 0;
        int PreviewFlags = 0; // bit 0 window, bit 1 bitmap
    };

    std::vector<std::unique_ptr<ConversionTask>> tasks_;
    std::vector<std::unique_ptr<TaskExtras>> extras_;
    // The one task that is not running and holds its files open: the one being set up.
    ConversionTask* settingUp_ = nullptr;
    MediaProbe probe_;
    std::string lastError_;
    bool preview_ = false;
    bool previewBitmap_ = false;
    int progressInterval_ = 500;

    mutable std::mutex scheduleLock_;
    int nextIndex_ = 0;
    int toStart_ = 0;
    int finishedCount_ = 0;
    // Tasks that ended on a worker thread not joined yet: a thread keeps its stack until it is joined.
    std::vector<ConversionTask*> endedOnWorkers_;
    bool parallel_ = false;
    int parallelCount_ = 0;
    bool working_ = false;
    bool allFinished_ = false;
    bool allDonePending_ = false;
    // Stops in progress, and a clear asked for during one of them.
    std::atomic<int> stopping_ = 0;
    std::atomic<bool> clearAfterStop_ = false;

    std::mutex hookLock_;
    std::mutex previewLock_;
    std::mutex progressLock_;
    std::mutex terminateLock_;
    ProgressInfo progressInfo_;
    PreviewInfo previewInfo_;
    HookInfo hookInfo_;

    // Terminate events of worker threads go out in order on a thread of their own, so a worker never
    // waits for the application.
    std::mutex deliveryLock_;
    std::condition_variable deliveryWaiting_;
    std::deque<TerminateInfo> deliveries_;
    bool deliveryRunning_ = false;
    bool deliveryClosing_ = false;
    bool delivering_ = false; // the delivery thread is inside OnTerminate
    std::thread deliveryThread_;
};


// The process-wide lock of the preview flags.
std::mutex& PreviewFlagsLock();

} // namespace varno
