// The run's side of one worker process: it starts the worker with its job, serves the worker's events on
// the calling thread until the worker has ended, and tells how the job ended, also when the worker died.
// Stop, pause, resume and the picture switch may be called from any thread meanwhile.
#pragma once

#include "convert/worker_protocol.h"
#include "media/bitmap.h"
#include "media/result.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace varno {

struct WorkerEvents
{
    std::function<void(const ProgressReport& report)> Progress;
    std::function<void(Bitmap& picture, int frameNumber, std::int64_t pts)> Picture;
    std::function<void(LogLevel level, const std::string& text)> Log;
};

struct WorkerLimits
{
    // A worker that sends no progress (no picture, no packet) for this long while not paused is ended.
    std::chrono::milliseconds Stall = std::chrono::minutes(2);
    // How long a worker asked to stop may take to finish its file before it is ended.
    std::chrono::milliseconds StopGrace = std::chrono::seconds(15);
};

// The start of the text with which a job fails when its worker died; the cause follows in brackets.
inline constexpr const char* kWorkerDiedMessage = "The conversion stopped unexpectedly";
// How many of the worker's last log lines follow that message.
inline constexpr std::size_t kWorkerLinesKept = 5;

// The worker program of this build: "varno-worker" in the folder of the running executable.
std::string WorkerProgramBeside();

class WorkerProcess
{
public:
    WorkerProcess() = default;
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts `program`, or takes a spare one started ahead (`spare`), and hands it the job; on failure no
    // process runs.
    Result Start(const std::string& program, const WorkerJob& job, bool spare = false);
    // Serves the worker's events until it has ended and been reaped; the end as the worker told it, or
    // a failure that names why it ended otherwise.
    WorkerEnd Serve(const WorkerEvents& events, const WorkerLimits& limits);

    void RequestStop();
    void Pause();
    void Resume();
    void SetPictures(bool wanted);
    pid_t Pid() const { return pid_; }

private:
    bool Signal(int signal);
    bool Send(std::string_view command);
    void KeepLine(const std::string& line);
    std::string DiedMessage(const std::string& cause) const;

    pid_t pid_ = -1;
    int commands_ =
        -1;           // our end of the worker's standard input (a socket, so a dead reader raises no signal)
    int events_ = -1; // the worker's standard output
    int errors_ = -1; // the worker's standard error: what dies with it before the log is written
    mutable std::mutex lock_;
    bool reaped_ = false;
    bool paused_ = false;
    bool stopAsked_ = false;
    std::chrono::steady_clock::time_point stopAskedAt_;
    std::chrono::steady_clock::time_point resumedAt_;
    std::deque<std::string> lastLines_;
    Bitmap picture_;
};

} // namespace varno
