// `ConvertComponent`: the list of conversion tasks the windows hand their jobs to. It starts the
// tasks one after another or several at once on worker threads, relays progress, preview pictures,
// the per-frame hook and the end of each task as events, and offers pause, resume and stop.
#pragma once

#include "convert/conversion_task.h"
#include "convert/convert_events.h"
#include "convert/task_event_slots.h"
#include "devices/preview_window.h"
#include "engine/options/option_records.h"
#include "media/base_component.h"
#include "media/bitmap_converter.h"
#include "probe/media_probe.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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
    using PreviewBitmapHandler = std::function<void(ConvertComponent& sender, const PreviewInfo& info)>;
    using CustomHookEventHandler = std::function<void(ConvertComponent& sender, HookInfo* info)>;
    using PlanarHookEventHandler = std::function<void(ConvertComponent& sender, PlanarHookInfo* info)>;
    // A steady clock in µs.
    using Clock = std::function<std::int64_t()>;

    ConvertComponent();
    // Stops the tasks and waits for their threads; events not delivered yet are dropped.
    ~ConvertComponent() override;

    std::string About;
    static constexpr const char* Version = "3.3";

    // The preview setters apply to every task at once, also while they run. Call them on the main
    // thread: switching the window preview off closes the windows.
    bool Preview() const { return preview_; }
    void SetPreview(bool preview);
    bool PreviewBitmap() const { return previewBitmap_; }
    void SetPreviewBitmap(bool previewBitmap);
    static constexpr int kDefaultProgressInterval = 500;  // ms
    static constexpr int kShortestProgressInterval = 100; // ms
    // Milliseconds between two progress events of a task; shorter values are stored as the shortest.
    int ProgressInterval() const { return progressInterval_; }
    void SetProgressInterval(int milliseconds)
    {
        progressInterval_ = std::max(milliseconds, kShortestProgressInterval);
    }
    WorkerPriority ThreadPriority = WorkerPriority::Normal;
    // OnProgress and OnPreviewBitmap run on the main thread: a task posts them and goes on at once, a
    // report or picture the main thread has not fetched yet is replaced by the newer one, and every
    // event of a task comes before its end. Off, they run on the task's own thread, which waits for
    // them (such a handler must not wait for the main thread). An exception of either handler fails
    // the task.
    bool TriggerEventInMainThread = true;
    // Measures the progress and preview intervals; the steady clock when empty.
    Clock Now;
    // The worker program the tasks convert in, one process each, so that a conversion that crashes
    // costs its own task only; empty: the tasks convert on threads of this process and the per-frame
    // hook runs here. The events are the same either way. A worker draws the task's hook data
    // (SetTaskHookData) itself; OnCustomHook is not called for it.
    std::string WorkerProgram;
    WorkerLimits WorkerTimeouts;
    // Keeps one worker started ahead of the task that will take it (see spare_workers.h).
    bool KeepSpareWorker = false;
    // Whether each task logs its start ("Converting ...") and how it ended; a worker leaves it to the run.
    bool LogTaskRuns = true;
    // The box a worker scales its preview pictures into before it sends them; 0: as converted.
    int WorkerPictureWidth = 0;
    int WorkerPictureHeight = 0;

    // On the task's own thread, for every decoded picture of a task whose output asks for the hook: the
    // picture changes before it is encoded. OnPlanarHook comes first, on the picture's planes; OnCustomHook
    // follows, on the picture as a bitmap, unless OnPlanarHook cleared NeedsBitmap.
    PlanarHookEventHandler OnPlanarHook;
    CustomHookEventHandler OnCustomHook;
    PreviewBitmapHandler OnPreviewBitmap;
    ProgressHandler OnProgress;
    // On the main thread, in the order the tasks end, the all-done event (TaskIndex kAllTasksDone) last; with
    // StartTask(0) in the calling thread as each task ends. Its handler may clear the tasks.
    TerminateHandler OnTerminate;
    // Makes the floating preview windows (the windows supply them); they are driven from the main thread.
    PreviewWindowFactory PreviewWindows;

    const std::string& LastError() const { return lastError_; }

    bool LoadLibraries(const std::string& folder);
    // AddTask's answer when the task could not be added.
    static constexpr int kNoTask = -1;
    // The new task's index, or kNoTask with LastError() set.
    int AddTask(const std::string& fileName, const InputOptions* options = nullptr);
    bool SetOutputFile(int taskIndex, const std::string& fileName, const OutputOptions* options = nullptr);
    // What the task's worker draws on each picture, in the worker program's own format.
    void SetTaskHookData(int taskIndex, std::string data);
    // Marks the lines the task logs once it runs with `tag` (a job's name in a log of the run).
    void SetTaskLogTag(int taskIndex, std::string tag);
    // Starts the tasks: up to `parallel` at once on worker threads (returns at once), or one after
    // another in the calling thread when `parallel` <= 0 (returns when all have run).
    void StartTask(int parallel);
    void Pause();
    void Resume();
    // No further task starts; every running task is asked to stop and the ones not started end unstarted
    // once the running ones have ended. With `wait` the call returns once every task has ended; on the
    // main thread it serves the main thread's events meanwhile and returns once the all-done event has
    // been delivered. Called from a handler on a task's own thread it does not wait.
    void Stop(bool wait);
    void RemoveTask(int index);
    void ClearTasks();
    int TaskCount() const;
    MediaProbe* InputProbe(int taskIndex, int inputIndex);
    // The component's own probe, for the caller's general use.
    MediaProbe& Probe() { return probe_; }

private:
    void CheckNotWorking(const char* operation) const;
    ConversionTask& TaskAt(int index);
    int IndexOf(const ConversionTask& task) const;
    std::int64_t Time() const;
    void InstallHandlers(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots);
    Result OpenForSetUp(ConversionTask& task);
    void CloseSetUpFiles();
    void Schedule();
    void JoinEndedWorkers();
    void JoinAllWorkers();
    void TaskEnded(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots);
    void WaitForTheEnds();
    // Runs `call` on the main thread: at once there, else posted; dropped once the component is gone.
    void RaiseOnMainThread(std::function<void(ConvertComponent& component)> call, bool queued);
    void RaiseEnd(std::function<void(ConvertComponent& component)> deliver);
    void RaiseTerminate(const TerminateInfo& info, const std::shared_ptr<TaskEventSlots>& slots);
    void RaiseAllDone();
    void DeliverProgress(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots,
                         const ProgressReport& report);
    void DeliverPreview(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots,
                        const AVFrame& picture);
    void DeliverPreviewBitmap(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots,
                              Bitmap& picture, int frameNumber, std::int64_t pts, bool asBitmap);
    void DeliverHook(ConversionTask& task, EngineHookCall& call);
    void DeliverPlanarHook(ConversionTask& task, EnginePlanarCall& call);
    // On the main thread: the newest waiting report or picture of a task.
    void ShowLatestProgress(ConversionTask& task, TaskEventSlots& slots);
    void ShowLatestPicture(ConversionTask& task, TaskEventSlots& slots, int index);

    std::vector<std::unique_ptr<ConversionTask>> tasks_;
    std::vector<std::shared_ptr<TaskEventSlots>> slots_;
    std::vector<std::string> hookData_; // by task
    // The one task that is not running and holds its files open: the one being set up.
    ConversionTask* settingUp_ = nullptr;
    MediaProbe probe_;
    std::string lastError_;
    std::atomic<bool> preview_ = false;
    std::atomic<bool> previewBitmap_ = false;
    int progressInterval_ = kDefaultProgressInterval;
    // What posted calls reach the component through; empty once it is gone.
    std::shared_ptr<std::atomic<ConvertComponent*>> self_;

    std::atomic<bool> paused_ = false;
    mutable std::mutex scheduleLock_;
    std::condition_variable scheduleChanged_;
    int nextIndex_ = 0;
    int toStart_ = 0;
    int running_ = 0; // started (or being ended unstarted) and not ended yet
    // Tasks that ended on a worker thread not joined yet: a thread keeps its stack until it is joined.
    std::vector<ConversionTask*> endedOnWorkers_;
    bool parallel_ = false;
    int parallelCount_ = 0;
    bool working_ = false;
    bool stopped_ = false;
    bool scheduling_ = false; // a thread is starting tasks; others leave it to that one
    std::thread::id scheduler_;
    bool allDoneRaised_ = false; // every task has ended and the all-done event is on its way
    bool allFinished_ = false;   // the all-done event has been delivered

    // Progress and preview handlers that run on the tasks' threads run one at a time; the per-frame
    // hook runs for each task on its own, so tasks that draw on their pictures draw at once.
    std::mutex previewLock_;
    std::mutex progressLock_;
};

} // namespace varno
