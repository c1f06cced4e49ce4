// The process-wide logger: the media libraries' own log output and the messages of the engine, the
// player and the probe all reach one handler, OnLog.
#pragma once

#include "media/base_component.h"
#include "media/log_level.h"
#include "media/pending_lines.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace varno {

// Sender, the logging thread's id, the message's level, the message (without a line end).
using LogHandler = std::function<void(const void* sender, std::uint32_t threadId, LogLevel level,
                                      const std::string& message)>;

struct LogEntry
{
    const void* Sender = nullptr;
    std::uint32_t ThreadID = 0;
    LogLevel Level = LogLevel::Info;
    std::string LogMsg;
    // The job the logging thread worked for (see ScopedLogTag), or empty.
    std::string Tag;
};

// Receives each delivered line whole, with the job it belongs to.
using LogEntryHandler = std::function<void(const LogEntry& entry)>;

class Logger : public MediaComponent
{
public:
    // The first logger of the process becomes the one LoggerInstance() returns; constructing another
    // throws std::logic_error("Allow creating only one instance of TFFLogger.").
    Logger();
    ~Logger() override;

    // Threshold for program messages; a change is pushed to the libraries as their log level.
    LogLevel Level() const { return logLevel_; }
    void SetLogLevel(LogLevel level);

    // Deliver OnLog on the main thread, else on the logging thread itself. True by default. A line
    // logged on another thread is queued for the main thread and the logging thread goes on at once;
    // the lines reach the handler in the order they were logged.
    bool TriggerEventInMainThread() const { return triggerInMainThread_; }
    void SetTriggerEventInMainThread(bool value) { triggerInMainThread_ = value; }

    // On the main thread, the lines still queued for it go to the old handler first.
    void SetOnLog(LogHandler handler);
    // The same one handler, receiving each line as a whole record.
    void SetOnLogEntry(LogEntryHandler handler);

    // A program message: delivered when `level` <= Level(), and LogLevel::Verbose also at every level above
    // LogLevel::Quiet. Nothing happens without an OnLog handler.
    void LogMessage(const void* sender, LogLevel level, const std::string& message);
    void LogFormatted(const void* sender, LogLevel level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // A level word ("warning", any case) or a decimal library level; throws std::invalid_argument for
    // other text and leaves Level() unchanged.
    void SetLogLevelByName(const std::string& text);

    // Routes the libraries' log output through LibraryLogCallback. Requires the utility library to be
    // loaded, else throws AssertionFailure.
    void HookLibraryLog();
    void ApplyLibraryLogLevel();

    // The libraries' log callback. Joins each thread's pieces into lines; a line begins with
    // "[<context name> @ <context address>]" when the library names a context.
    static void LibraryLogCallback(void* context, int level, const char* format, va_list args);

private:
    bool HasHandler();
    LogEntryHandler Handler();
    void Deliver(LogEntry info);
    // Raises OnLog for every line queued for the main thread; runs there.
    void DeliverQueuedLines();
    void DeliverLibraryText(void* context, int level, const std::string& text);

    std::atomic<LogLevel> logLevel_;
    std::atomic<bool> triggerInMainThread_{true};
    std::mutex handlerLock_;
    LogEntryHandler onLog_;
    std::mutex queueLock_;
    std::deque<LogEntry> queuedLines_;
    bool deliveryPosted_ = false;
    PendingLines pendingLines_;
};

// While one lives, the libraries' messages from the calling thread are dropped; for trying values out
// where a refusal is expected and not worth a message.
class LibraryLogSilence
{
public:
    LibraryLogSilence();
    ~LibraryLogSilence();
    LibraryLogSilence(const LibraryLogSilence&) = delete;
    LibraryLogSilence& operator=(const LibraryLogSilence&) = delete;
};

// The logger, created on first use and kept until the process ends.
Logger& LoggerInstance();

// The library level last pushed to the libraries (32 at start); the library callback's threshold.
int CurrentLibraryLevel();

} // namespace varno
