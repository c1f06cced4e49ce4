/*
 * Runs one worker process for a job and turns what it writes to standard output into progress,
 * picture and log callbacks on the thread that calls Serve. That output is a stream of
 * newline-ended protocol lines, with raw picture bytes following each picture line. Start takes a
 * spare or freshly started worker, stores its pid and three descriptors under lock_, and sends it
 * the encoded job. Pause, Resume, RequestStop and SetPictures may run on other threads, and they
 * share pid_, reaped_, paused_, stopAsked_ and the two time points with Serve only through lock_.
 * Serve polls until both output streams close, ends the worker when it stalls, overruns a stop or
 * writes damage, then reaps it, closes every descriptor and maps the outcome to a WorkerEnd.
 */
#include "convert/worker_process.h"

#include "base/system_folders.h"
#include "convert/spare_workers.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace varno {

namespace {

using Clock = std::chrono::steady_clock;

// A line longer than this is no message of ours: the worker is not speaking the protocol.
constexpr std::size_t kLongestLine = 1 << 20;

// Marks the descriptor -1 after closing it, so a second call (from Serve and then the destructor)
// does nothing.
void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// For signal 9, sigabbrev_np gives "KILL", so the name is "SIGKILL". A signal without an
// abbreviation reads as "signal 9"-style text.
std::string SignalName(int signal)
{
    if (const char* abbreviation = sigabbrev_np(signal))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

// Reads what is there; false at the end of the stream or on an error.
bool ReadAvailable(int fd, std::string& into)
{
    // Reads in 64 KiB chunks. A full chunk means more may be waiting, so it reads again, and a
    // short chunk ends the read.
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            into.append(chunk, static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < sizeof chunk)
                return true;
            continue;
        }
        // An interrupted read is retried. An empty non-blocking descriptor counts as success with
        // nothing appended. A zero-byte read (end of stream) or any other error returns false,
        // which Serve takes as that stream being closed.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

} // namespace

// The name is appended with no separator added, so ExecutableFolder's result must already end with
// one.
std::string WorkerProgramBeside()
{
    return ExecutableFolder() + "varno-worker";
}

WorkerProcess::~WorkerProcess()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A worker still unreaped when the object goes is killed and waited for, so it does not
        // outlive its owner. Serve sets reaped_ once it has already waited.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
        }
    }
    // The descriptors are closed outside the lock. If Serve already closed them they are -1, and
    // CloseDescriptor then does nothing.
    CloseDescriptor(commands_);
    CloseDescriptor(events_);
    CloseDescriptor(errors_);
}

Result WorkerProcess::Start(const std::string& program, const WorkerJob& job, bool spare)
{
    // A spare worker is tried only when asked for. If none is available a new one is started, and
    // only a failure of that start fails the call.
    std::optional<StartedWorker> worker = spare ? TakeSpareWorker(program) : std::nullopt;
    if (!worker) {
        std::string error;
        worker = StartWorker(program, error);
        if (!worker)
            return Result::Failure(error);
    }
    {
        // Everything Serve and the control calls read is set under lock_. Setting resumedAt_ to
        // now makes the stall clock run from the start, so a slow first picture is measured from
        // here.
        std::lock_guard<std::mutex> lock(lock_);
        pid_ = worker->Pid;
        reaped_ = false;
        commands_ = worker->Commands;
        events_ = worker->Events;
        errors_ = worker->Errors;
        resumedAt_ = Clock::now();
    }
    // A worker that dies before reading its job is found out by Serve.
    (void)Send(EncodeWorkerJob(job));
    return {};
}

bool WorkerProcess::Send(std::string_view command)
{
    // Every command goes out as one line, so "stop" is sent as "stop\n" and an empty command
    // becomes a bare newline.
    std::string line(command);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    // Holding lock_ for the whole send keeps lines from two threads from interleaving. Once Serve
    // has closed commands_, the call returns false.
    std::lock_guard<std::mutex> lock(lock_);
    if (commands_ < 0)
        return false;
    std::size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL keeps a worker that closed its input from raising SIGPIPE here. A partial
        // write continues from where it stopped, and a zero or failing write gives up.
        const ssize_t wrote = ::send(commands_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool WorkerProcess::Signal(int signal)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Until it is reaped the process id stays the worker's, also once it has died.
    return pid_ > 0 && !reaped_ && ::kill(pid_, signal) == 0;
}

void WorkerProcess::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Only the first request counts. Its time starts the StopGrace clock that Serve checks.
        if (stopAsked_)
            return;
        stopAsked_ = true;
        stopAskedAt_ = Clock::now();
    }
    (void)Send(kStopCommand);
    // A paused worker must run to finish its file.
    Resume();
}

void WorkerProcess::Pause()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // A worker asked to stop is never paused, and a second Pause sends no second SIGSTOP.
        if (stopAsked_ || paused_)
            return;
        paused_ = true;
    }
    // Sent outside the lock, because Signal takes lock_ itself.
    Signal(SIGSTOP);
}

void WorkerProcess::Resume()
{
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Only a paused worker is continued, so Resume without a prior Pause sends nothing.
        if (!paused_)
            return;
        paused_ = false;
        // The time it was held does not count as time without progress.
        resumedAt_ = Clock::now();
    }
    Signal(SIGCONT);
}

void WorkerProcess::SetPictures(bool wanted)
{
    (void)Send(wanted ? kPicturesOnCommand : kPicturesOffCommand);
}

void WorkerProcess::KeepLine(const std::string& line)
{
    if (line.empty())
        return;
    // Keeps at most kWorkerLinesKept non-empty lines, dropping the oldest first, for DiedMessage.
    lastLines_.push_back(line);
    while (lastLines_.size() > kWorkerLinesKept)
        lastLines_.pop_front();
}

std::string WorkerProcess::DiedMessage(const std::string& cause) const
{
    // With cause "SIGSEGV" the text is the died message, then " (SIGSEGV)", then each kept line on
    // its own line.
    std::string message = std::string(kWorkerDiedMessage) + " (" + cause + ")";
    for (const std::string& line : lastLines_)
        message += "\n" + line;
    return message;
}

WorkerEnd WorkerProcess::Serve(const WorkerEvents& events, const WorkerLimits& limits)
{
    std::string output;
    std::size_t consumed = 0;       // bytes of `output` already handled
    std::int64_t pictureBytes = -1; // a picture's bytes still to come after its line
    WorkerPictureHeader picture;
    std::string errorText;
    // The end the worker reported. It is returned only if the worker then exits with status 0.
    std::optional<WorkerEnd> told;
    // Set when the worker wrote something that is not a message. It takes precedence over every
    // other cause at the end.
    std::string damage;
    Clock::time_point lastProgress = Clock::now();
    // Once the final report is in, the worker only closes its files and ends: no more progress comes.
    std::optional<Clock::time_point> lastReportAt;
    bool outputOpen = true;
    bool errorsOpen = true;
    bool killed = false;
    std::string killCause;

    // Only the first cause is kept, and later calls do nothing. The worker is sent SIGCONT and
    // then SIGKILL.
    auto endWorker = [&](const std::string& cause) {
        if (killed)
            return;
        killed = true;
        killCause = cause;
        Signal(SIGCONT);
        Signal(SIGKILL);
    };

    auto handleOutput = [&] {
        while (!killed) {
            // A picture line announced pictureBytes raw bytes. Until all of them have arrived the
            // loop waits for more input; then they are copied into picture_, which is resized only
            // when the size changed.
            if (pictureBytes >= 0) {
                if (output.size() - consumed < static_cast<std::size_t>(pictureBytes))
                    break;
                const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(output.data() + consumed);
                if (picture_.Width() != picture.Width || picture_.Height() != picture.Height)
                    picture_.SetSize(picture.Width, picture.Height);
                std::memcpy(picture_.Bits(), bytes, static_cast<std::size_t>(pictureBytes));
                consumed += static_cast<std::size_t>(pictureBytes);
                pictureBytes = -1;
                lastProgress = Clock::now();
                if (events.Picture)
                    events.Picture(picture_, picture.FrameNumber, picture.PTS);
                continue;
            }
            // Text without a newline is a partial line, kept for the next read. Once it exceeds
            // kLongestLine (1 MiB), the worker is ended.
            const std::size_t end = output.find('\n', consumed);
            if (end == std::string::npos) {
                if (output.size() - consumed > kLongestLine) {
                    damage = "it wrote what is not a message";
                    endWorker(damage);
                }
                break;
            }
            const std::string_view line(output.data() + consumed, end - consumed);
            consumed = end + 1;
            // One undecodable line ends the worker, since the following bytes can no longer be
            // told apart as lines or picture data.
            const std::optional<WorkerMessage> message = DecodeWorkerMessage(line);
            if (!message) {
                damage = "it wrote what is not a message";
                endWorker(damage);
                break;
            }
            switch (message->Type) {
            // Any progress restarts the stall clock. The report flagged Last also starts the
            // final-report clock.
            case WorkerMessage::Kind::Progress:
                lastProgress = Clock::now();
                if (message->Progress.Last)
                    lastReportAt = lastProgress;
                if (events.Progress)
                    events.Progress(message->Progress);
                break;
            // Only the header is taken here; the next turn of the loop takes its bytes.
            case WorkerMessage::Kind::Picture:
                picture = message->Picture;
                pictureBytes = picture.Bytes;
                break;
            case WorkerMessage::Kind::Log:
                KeepLine(message->Text);
                if (events.Log)
                    events.Log(message->Level, message->Text);
                break;
            // The end is only remembered, and reading goes on until the streams close.
            case WorkerMessage::Kind::End:
                told = message->End;
                break;
            }
        }
        // Input that has been fully handled is dropped. Otherwise the handled prefix is erased
        // only once it passes 4 MiB, so a partial picture is not moved on every read.
        if (consumed > 0 && consumed == output.size()) {
            output.clear();
            consumed = 0;
        } else if (consumed > (1u << 22)) {
            output.erase(0, consumed);
            consumed = 0;
        }
    };

    // What the worker writes to its standard error outside the protocol (the C library's last words
    // before an abort, for one) is logged as it comes, line by line.
    auto handleErrors = [&] {
        std::size_t end;
        while ((end = errorText.find('\n')) != std::string::npos) {
            const std::string line = errorText.substr(0, end);
            errorText.erase(0, end + 1);
            KeepLine(line);
            if (events.Log && !line.empty())
                events.Log(LogLevel::Error, line);
        }
    };

    while (outputOpen || errorsOpen) {
        pollfd watched[2] = {{events_, POLLIN, 0}, {errors_, POLLIN, 0}};
        // The 200 ms timeout lets the time limits be checked even while the worker writes nothing.
        // An interrupted poll just goes round again.
        const int ready = ::poll(watched, 2, 200);
        if (ready < 0 && errno != EINTR)
            break;
        if (outputOpen && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            outputOpen = ReadAvailable(events_, output);
            handleOutput();
        }
        if (errorsOpen && (watched[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            errorsOpen = ReadAvailable(errors_, errorText);
            handleErrors();
        }
        if (!outputOpen)
            watched[0].fd = -1;
        if (!errorsOpen)
            watched[1].fd = -1;
        const Clock::time_point now = Clock::now();
        bool paused = false;
        bool stopAsked = false;
        Clock::time_point stopAskedAt;
        Clock::time_point resumedAt;
        {
            // The control state is copied under lock_, so the checks below see one snapshot even
            // while other threads pause or stop the worker.
            std::lock_guard<std::mutex> lock(lock_);
            paused = paused_;
            stopAsked = stopAsked_;
            stopAskedAt = stopAskedAt_;
            resumedAt = resumedAt_;
        }
        if (stopAsked && now - stopAskedAt > limits.StopGrace)
            endWorker("it did not stop in time");
        // If the last progress was 90 s ago but the worker was resumed 10 s ago, only 10 s count
        // against Stall.
        const Clock::time_point watchedSince = std::max(lastProgress, resumedAt);
        // Closing a large file (an index moved to its front) may take a while, but not for ever.
        if (lastReportAt && now - *lastReportAt > std::max(limits.Stall, limits.StopGrace))
            endWorker("it did not end after its final report");
        // The stall check is skipped while paused, while stopping (StopGrace applies) and after
        // the final report (the longer limit above applies).
        if (!paused && !stopAsked && !lastReportAt && now - watchedSince > limits.Stall)
            endWorker("no picture and no packet for " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.Stall).count()) +
                      " s");
    }
    // A last error line without a newline is completed, so it is logged and kept too.
    if (!errorText.empty()) {
        errorText += '\n';
        handleErrors();
    }

    int status = 0;
    {
        // Both streams are closed: the worker has ended or is ending. A worker that closed them and
        // lives on is ended.
        const Clock::time_point closedAt = Clock::now();
        // Polls waitpid every 5 ms without blocking, so lock_ is not held through a long wait.
        // After 5 s the worker is killed, and the loop goes on until it is reaped. A waitpid error
        // other than EINTR also ends the wait.
        while (true) {
            std::unique_lock<std::mutex> lock(lock_);
            const pid_t waited = ::waitpid(pid_, &status, WNOHANG);
            if (waited == pid_ || (waited < 0 && errno != EINTR)) {
                reaped_ = true;
                break;
            }
            lock.unlock();
            if (Clock::now() - closedAt > std::chrono::seconds(5))
                endWorker("it did not end");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    CloseDescriptor(events_);
    CloseDescriptor(errors_);
    bool stopAsked = false;
    {
        // Commands may be on their way from another thread.
        std::lock_guard<std::mutex> lock(lock_);
        // commands_ is closed under lock_, so Send sees either the open socket or -1.
        CloseDescriptor(commands_);
        stopAsked = stopAsked_;
    }
    // The causes are checked in order: damage first, then a kill after a stop request, which is
    // not a failure, then any other kill, then death by a signal. Only a normal exit with status 0
    // after an end message returns the worker's own end.
    if (killed && !damage.empty())
        return {false, true, DiedMessage(damage)};
    if (killed && stopAsked)
        return {false, false, {}}; // stopped: what it wrote up to the kill stays
    if (killed)
        return {false, true, DiedMessage(killCause)};
    if (WIFSIGNALED(status))
        return {false, true, DiedMessage(SignalName(WTERMSIG(status)))};
    if (told && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return *told;
    // An exit without an end message, or with a nonzero status, fails with that status, or with -1
    // when the worker did not exit normally.
    return {false, true,
            DiedMessage("exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1))};
}

} // namespace varno
