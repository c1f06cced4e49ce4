#include "app/conversion_worker.h"

#include "app/font_application.h"
#include "convert/convert_component.h"
#include "convert/thread_priority.h"
#include "convert/worker_protocol.h"
#include "jobs/job_json.h"
#include "media/logger.h"
#include "render/blur_areas.h"
#include "render/render_frame.h"

#include <QImage>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace varno {

namespace {

// Every message is written whole, whichever thread writes it.
class EventOutput
{
public:
    void Write(std::string_view message, const Bitmap* picture = nullptr)
    {
        std::lock_guard<std::mutex> lock(lock_);
        WriteAll(message.data(), message.size());
        if (picture)
            WriteAll(picture->Bits(), static_cast<std::size_t>(picture->Stride()) * picture->Height());
    }

private:
    void WriteAll(const void* data, std::size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t wrote = ::write(STDOUT_FILENO, bytes, size);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return; // the run is gone; it can no longer be told anything
            bytes += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
    }

    std::mutex lock_;
};

std::optional<std::string> ReadLine(int fd)
{
    std::string line;
    char byte = 0;
    while (true) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (byte == '\n')
            return line;
        line += byte;
    }
}

struct Fault
{
    enum class Kind
    {
        Abort,
        Crash,
        Hang
    };
    Kind What = Kind::Abort;
    int Picture = 0;
};

std::optional<Fault> FaultAsked(const std::string& source)
{
    const char* value = std::getenv(kWorkerFaultVariable);
    if (!value)
        return std::nullopt;
    std::string text = value;
    const std::size_t at = text.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    if (const std::size_t colon = text.find(':', at); colon != std::string::npos) {
        if (source.find(text.substr(colon + 1)) == std::string::npos)
            return std::nullopt;
        text.resize(colon);
    }
    const std::string kind = text.substr(0, at);
    Fault fault;
    fault.Picture = std::atoi(text.c_str() + at + 1);
    if (kind == "abort")
        fault.What = Fault::Kind::Abort;
    else if (kind == "segv")
        fault.What = Fault::Kind::Crash;
    else if (kind == "hang")
        fault.What = Fault::Kind::Hang;
    else
        return std::nullopt;
    return fault;
}

[[noreturn]] void Commit(const Fault& fault)
{
    switch (fault.What) {
    case Fault::Kind::Abort:
        std::abort();
    case Fault::Kind::Crash:
        std::raise(SIGSEGV);
        std::abort();
    case Fault::Kind::Hang:
        while (true)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    std::abort();
}

ProgressReport ReportOf(const ProgressInfo& info)
{
    ProgressReport report;
    report.Last = info.FileIndex == kFinalReportFileIndex;
    report.FileIndex = info.FileIndex;
    report.FrameNumber = info.Frame;
    report.Fps = info.FPS;
    report.Quality = info.Quality;
    report.BitRate = info.BitRate;
    report.Size = info.CurrentSize;
    report.Time = info.CurrentDuration;
    report.TotalDuration = info.TotalDuration;
    return report;
}

// The picture as the run shows it: scaled down into the box, keeping its shape.
void SendPicture(EventOutput& output, const PreviewInfo& info, int boxWidth, int boxHeight, Bitmap& scaled)
{
    const Bitmap* picture = info.Bitmap;
    const bool fits =
        boxWidth <= 0 || boxHeight <= 0 || (picture->Width() <= boxWidth && picture->Height() <= boxHeight);
    if (!fits) {
        const QImage source(picture->Bits(), picture->Width(), picture->Height(), picture->Stride(),
                            QImage::Format_BGR888);
        const QImage smaller =
            source.scaled(boxWidth, boxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.SetSize(smaller.width(), smaller.height());
        for (int y = 0; y < smaller.height(); ++y)
            std::memcpy(scaled.Row(y), smaller.constScanLine(y),
                        static_cast<std::size_t>(smaller.width()) * 3);
        picture = &scaled;
    }
    WorkerPictureHeader header;
    header.Width = picture->Width();
    header.Height = picture->Height();
    header.FrameNumber = info.FrameNumber;
    header.PTS = info.PTS;
    header.Bytes = static_cast<std::int64_t>(picture->Stride()) * picture->Height();
    output.Write(EncodePictureMessage(header), picture);
}

} // namespace

int RunConversionWorker(int parentPid)
{
    // Orphaned, a worker would convert on for nobody.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parentPid <= 0 || ::getppid() != parentPid)
        return 1;
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C in a terminal reaches the whole process group: the run that started this worker stops it
    // in order, finishing its file, instead of it dying halfway.
    std::signal(SIGINT, SIG_IGN);

    EventOutput output;
    const std::optional<std::string> line = ReadLine(STDIN_FILENO);
    std::string error = "the worker was not given a job";
    const std::optional<WorkerJob> job = line ? DecodeWorkerJob(*line, error) : std::nullopt;
    if (!job) {
        output.Write(EncodeEndMessage({false, true, error}));
        return 0;
    }
    // Before any other thread starts: the threads the conversion starts inherit it.
    ApplyThreadPriority(job->Priority);

    Logger& logger = LoggerInstance();
    logger.SetTriggerEventInMainThread(false);
    logger.SetLogLevel(job->Level);
    logger.SetOnLogEntry(
        [&output](const LogEntry& entry) { output.Write(EncodeLogMessage(entry.Level, entry.LogMsg)); });

    std::optional<FrameEdits> edits;
    if (!job->HookData.empty()) {
        edits = DecodeFrameEdits(job->HookData);
        if (!edits) {
            output.Write(EncodeEndMessage({false, true, "the worker's job has damaged picture edits"}));
            return 0;
        }
    }
    // The engine's picture times count from where the conversion starts; the areas' times are the source's.
    const std::int64_t trimStart = job->Input.StartTime == kNoTimestamp ? 0 : job->Input.StartTime;
    std::optional<FontApplication> fonts;
    if (edits && !edits->Text.Text.empty())
        fonts.emplace();
    const std::optional<Fault> fault = FaultAsked(job->Input.FileName);

    ConvertComponent component;
    if (!component.LoadLibraries({})) {
        output.Write(EncodeEndMessage({false, true, component.LastError()}));
        return 0;
    }
    component.TriggerEventInMainThread = false;
    component.LogTaskRuns = false;
    component.SetProgressInterval(job->ProgressIntervalMs);
    component.SetPreviewBitmap(job->Pictures);
    component.OnProgress = [&output](ConvertComponent&, ProgressInfo* info) {
        output.Write(EncodeProgressMessage(ReportOf(*info)));
    };
    Bitmap scaled;
    component.OnPreviewBitmap = [&](ConvertComponent&, const PreviewInfo& info) {
        SendPicture(output, info, job->PictureWidth, job->PictureHeight, scaled);
    };
    // The areas go on the decoded picture's planes when its format allows; the bitmap stage then draws
    // only what needs a bitmap, and a job with areas alone skips it.
    bool areasOnPlanes = false;
    component.OnPlanarHook = [&](ConvertComponent&, PlanarHookInfo* info) {
        areasOnPlanes = edits && ApplyBlurAreas(info->Planes, edits->Blurs, info->PTS + trimStart);
        info->NeedsBitmap = !areasOnPlanes || fault.has_value() || HasBitmapLayers(*edits);
    };
    component.OnCustomHook = [&](ConvertComponent&, HookInfo* info) {
        if (fault && info->FrameNumber >= fault->Picture)
            Commit(*fault);
        if (edits && areasOnPlanes)
            RenderLayers(*info->Bitmap, *edits);
        else if (edits)
            RenderFrame(*info->Bitmap, *edits, info->PTS + trimStart);
    };
    WorkerEnd end;
    component.OnTerminate = [&end](ConvertComponent&, const TerminateInfo& info) {
        if (info.TaskIndex == kAllTasksDone)
            return;
        end.Finished = info.Finished;
        end.Failed = info.Exception;
        end.Message = info.ExceptionMsg;
    };

    const int task = component.AddTask(job->Input.FileName, &job->Input);
    bool set = task != ConvertComponent::kNoTask;
    for (std::size_t index = 0; set && index < job->Outputs.size(); ++index) {
        std::optional<OutputOptions> record = job->Outputs[index].Record;
        // The fault switch needs a call on every picture.
        if (record && fault)
            record->CustomHook = true;
        set = component.SetOutputFile(task, job->Outputs[index].FileName, record ? &*record : nullptr);
    }
    if (!set) {
        output.Write(EncodeEndMessage({false, true, component.LastError()}));
        return 0;
    }

    // The run's commands; the end of the input means the run is gone or done with this worker. A stop
    // is asked for again until the conversion has ended: one asked for just before it started would
    // otherwise be lost.
    std::atomic<bool> ended = false;
    std::thread commands([&] {
        bool stop = false;
        while (!stop) {
            const std::optional<std::string> command = ReadLine(STDIN_FILENO);
            if (!command || *command == kStopCommand)
                stop = true;
            else if (*command == kPicturesOnCommand)
                component.SetPreviewBitmap(true);
            else if (*command == kPicturesOffCommand)
                component.SetPreviewBitmap(false);
        }
        while (!ended) {
            component.Stop(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    commands.detach();
    component.StartTask(0);
    ended = true;
    output.Write(EncodeEndMessage(end));
    // Whatever still runs (the command reader) ends with the process; nothing is left to tidy.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace varno
