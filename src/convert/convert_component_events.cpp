// How the conversion component's events reach the application: the per-frame hook at once on the
// task's thread, progress and preview pictures through the task's latest-value slots, ends in order.
#include "convert/convert_component.h"
#include "convert/spare_workers.h"
#include "media/logger.h"
#include "media/main_thread.h"

#include <malloc.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
constexpr std::int64_t kPreviewInterval = 100000; // µs
} // namespace

std::int64_t ConvertComponent::Time() const
{
    return Now ? Now() : av_gettime_relative();
}

void ConvertComponent::RaiseOnMainThread(std::function<void(ConvertComponent&)> call, bool queued)
{
    if (!queued && IsMainThread()) {
        call(*this);
        return;
    }
    PostToMainThread([self = self_, call = std::move(call)] {
        if (ConvertComponent* component = *self)
            call(*component);
    });
}

// Parallel runs queue the ends for the main thread in the order they happen, also an end on the main
// thread itself (a stop ending tasks not started) behind the ends queued before it; StartTask(0) raises
// them in its own thread.
void ConvertComponent::RaiseEnd(std::function<void(ConvertComponent&)> deliver)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(scheduleLock_);
        queued = parallel_;
    }
    if (queued)
        RaiseOnMainThread(std::move(deliver), true);
    else
        deliver(*this);
}

void ConvertComponent::RaiseTerminate(const TerminateInfo& info, const std::shared_ptr<TaskEventSlots>& slots)
{
    RaiseEnd([info, slots](ConvertComponent& component) {
        slots->Window.reset();
        // Every picture of the task has been shown: a long batch keeps no pictures of its ended tasks.
        {
            std::lock_guard<std::mutex> lock(slots->Lock);
            slots->Picture.Release();
        }
        slots->Shown.Release();
        if (component.OnTerminate)
            component.OnTerminate(component, info);
    });
}

void ConvertComponent::RaiseAllDone()
{
    // An idle program keeps no worker waiting.
    if (KeepSpareWorker)
        DropSpareWorker();
    RaiseEnd([](ConvertComponent& component) {
        {
            std::lock_guard<std::mutex> lock(component.scheduleLock_);
            component.allFinished_ = true;
            component.scheduleChanged_.notify_all();
        }
        TerminateInfo info;
        info.TaskIndex = kAllTasksDone;
        info.Finished = true;
        if (component.OnTerminate)
            component.OnTerminate(component, info);
        // Nor the memory the run went through, the tasks' own when the handler cleared them.
        malloc_trim(0);
    });
}

void ConvertComponent::DeliverProgress(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots,
                                       const ProgressReport& report)
{
    if (!OnProgress)
        return;
    ProgressInfo info;
    info.TaskIndex = IndexOf(task);
    info.FileIndex = report.Last ? kFinalReportFileIndex : report.FileIndex;
    info.Frame = report.FrameNumber;
    info.FPS = report.Fps;
    info.Quality = report.Quality;
    info.BitRate = static_cast<float>(report.BitRate);
    info.CurrentSize = report.Size;
    info.CurrentDuration = report.Time;
    info.TotalDuration = report.TotalDuration;
    if (!TriggerEventInMainThread) {
        std::lock_guard<std::mutex> lock(progressLock_);
        OnProgress(*this, &info);
        return;
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(slots->Lock);
        slots->Progress = info;
        post = !slots->ProgressWaiting;
        slots->ProgressWaiting = true;
    }
    if (post) {
        RaiseOnMainThread(
            [&task, slots](ConvertComponent& component) { component.ShowLatestProgress(task, *slots); },
            false);
    }
}

void ConvertComponent::ShowLatestProgress(ConversionTask& task, TaskEventSlots& slots)
{
    ProgressInfo info;
    {
        std::lock_guard<std::mutex> lock(slots.Lock);
        if (!slots.ProgressWaiting)
            return;
        slots.ProgressWaiting = false;
        info = slots.Progress;
    }
    if (!OnProgress)
        return;
    try {
        OnProgress(*this, &info);
    } catch (const std::exception& failure) {
        task.FailFromHandler(failure.what());
    } catch (...) {
        task.FailFromHandler("Unknown error");
    }
}

// On the task's thread after each encoded picture: at most one picture per interval is turned into a
// bitmap and handed on.
void ConvertComponent::DeliverPreview(ConversionTask& task, const std::shared_ptr<TaskEventSlots>& slots,
                                      const AVFrame& picture)
{
    const int kinds = slots->PreviewKinds;
    if (!kinds)
        return;
    const std::int64_t now = Time();
    if (now - slots->LastPreview <= kPreviewInterval)
        return;
    slots->LastPreview = now;
    const bool asBitmap = (kinds & KindBit(PreviewKind::Bitmap)) && OnPreviewBitmap;
    if (!asBitmap && !(kinds & KindBit(PreviewKind::Window)))
        return;
    BitmapConverter& converter = slots->Converter;
    if (!ConvertToBitmap(converter, picture.data, picture.linesize,
                         static_cast<AVPixelFormat>(picture.format), picture.height, picture.width)) {
        LoggerInstance().LogMessage(&task.Engine(), LogLevel::Error,
                                    "Cannot initialize the toRGB conversion context");
        slots->PreviewKinds &= ~KindBit(asBitmap ? PreviewKind::Bitmap : PreviewKind::Window);
        return;
    }
    DeliverPreviewBitmap(task, slots, *converter.Bitmap, task.Engine().DecodedPictures(),
                         task.Engine().PictureTime(), asBitmap);
}

// A picture of a task for its preview: handed on at once when the handler runs on the task's thread, else
// left in the task's slot for the main thread.
void ConvertComponent::DeliverPreviewBitmap(ConversionTask& task,
                                            const std::shared_ptr<TaskEventSlots>& slots, Bitmap& picture,
                                            int frameNumber, std::int64_t pts, bool asBitmap)
{
    if (asBitmap && !TriggerEventInMainThread) {
        std::lock_guard<std::mutex> lock(previewLock_);
        PreviewInfo info;
        info.TaskIndex = IndexOf(task);
        info.Bitmap = &picture;
        info.FrameNumber = frameNumber;
        info.PTS = pts;
        OnPreviewBitmap(*this, info);
        return;
    }
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(slots->Lock);
        slots->Picture.CopyFrom(picture);
        slots->FrameNumber = frameNumber;
        slots->PTS = pts;
        post = !slots->PictureWaiting;
        slots->PictureWaiting = true;
    }
    if (post) {
        const int index = IndexOf(task);
        RaiseOnMainThread(
            [&task, slots, index](ConvertComponent& component) {
                component.ShowLatestPicture(task, *slots, index);
            },
            false);
    }
}

void ConvertComponent::ShowLatestPicture(ConversionTask& task, TaskEventSlots& slots, int index)
{
    PreviewInfo info;
    {
        std::lock_guard<std::mutex> lock(slots.Lock);
        if (!slots.PictureWaiting)
            return;
        slots.PictureWaiting = false;
        slots.Shown.CopyFrom(slots.Picture);
        info.FrameNumber = slots.FrameNumber;
        info.PTS = slots.PTS;
    }
    info.TaskIndex = index;
    info.Bitmap = &slots.Shown;
    const int kinds = slots.PreviewKinds;
    if ((kinds & KindBit(PreviewKind::Bitmap)) && OnPreviewBitmap) {
        try {
            OnPreviewBitmap(*this, info);
        } catch (const std::exception& failure) {
            task.FailFromHandler(failure.what());
        } catch (...) {
            task.FailFromHandler("Unknown error");
        }
        return;
    }
    if (!(kinds & KindBit(PreviewKind::Window)))
        return;
    if (!slots.Window && PreviewWindows)
        slots.Window = PreviewWindows();
    if (!slots.Window || !slots.Window->ShowFrame(slots.Shown, info.FrameNumber, info.PTS)) {
        // The user closed the window: that task shows no more pictures; the conversion goes on.
        slots.PreviewKinds &= ~KindBit(PreviewKind::Window);
        slots.Window.reset();
    }
}

void ConvertComponent::DeliverHook(ConversionTask& task, EngineHookCall& call)
{
    if (!OnCustomHook)
        return;
    HookInfo info;
    info.TaskIndex = IndexOf(task);
    info.Bitmap = call.Picture;
    info.FrameNumber = call.FrameNumber;
    info.PTS = call.PTS;
    {
        std::lock_guard<std::mutex> canvas(call.Picture->CanvasLock());
        OnCustomHook(*this, &info);
    }
    call.Update = info.Update;
    call.StopHook = info.StopHook;
}

void ConvertComponent::DeliverPlanarHook(ConversionTask& task, EnginePlanarCall& call)
{
    if (!OnPlanarHook)
        return;
    PlanarHookInfo info;
    info.TaskIndex = IndexOf(task);
    info.Planes = call.Picture;
    info.FrameNumber = call.FrameNumber;
    info.PTS = call.PTS;
    OnPlanarHook(*this, &info);
    call.NeedsBitmap = info.NeedsBitmap;
}

} // namespace varno
