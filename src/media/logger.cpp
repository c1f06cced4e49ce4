/*
 * Collects program messages and the media library's log output into one process-wide logger and
 * hands each line to a single handler. LibraryLogCallback filters library text by level and
 * per-thread silence, joins pieces into lines per thread, and passes them to Deliver, as
 * LogMessage does for program messages. When delivery is tied to the main thread, lines from other
 * threads are queued and one drain per batch is posted. The drain runs on the main thread and
 * re-reads the registered logger. HookLibraryLog requires the utility library to be loaded before
 * the callback and level are installed.
 */
#include "media/logger.h"

#include "media/library_loader.h"
#include "media/log_tag.h"
#include "media/main_thread.h"
#include "media/text_printf.h"
#include "media/thread_id.h"

#include <cinttypes>

extern "C" {
#include <libavutil/log.h>
}

namespace varno {

namespace {

// The registered logger; the posted drain loads it, so a destroyed logger's queue is never
// drained.
std::atomic<Logger*> theLogger{nullptr};
// The library callback's threshold; it starts at AV_LOG_INFO and follows logLevel_ only when
// ApplyLibraryLogLevel runs with the library loaded.
std::atomic<int> libraryLevel{AV_LOG_INFO};
// Nesting count of the calling thread's LibraryLogSilence objects; messages stay dropped until the
// outermost one is destroyed.
thread_local int silenceDepth = 0;

std::string ContextHeader(void* context)
{
    if (context == nullptr)
        return {};
    // libavutil requires a logging context to begin with its AVClass pointer.
    const AVClass* avClass = *static_cast<AVClass**>(context);
    const char* name = "NULL";
    if (avClass != nullptr)
        name = avClass->item_name != nullptr ? avClass->item_name(context) : avClass->class_name;
    // The address is zero-padded to the pointer's width, which is 16 hex digits on a 64-bit build.
    return FormatText("[%s @ %0*" PRIXPTR "]", name, static_cast<int>(sizeof(void*) * 2),
                      reinterpret_cast<std::uintptr_t>(context));
}

} // namespace

Logger::Logger() : logLevel_(LogLevelOfLibraryLevel(libraryLevel))
{
    Logger* expected = nullptr;
    // The exchange fails when a logger is already registered, and then the constructor throws.
    if (!theLogger.compare_exchange_strong(expected, this))
        throw std::logic_error("Allow creating only one instance of TFFLogger.");
}

Logger::~Logger()
{
    Logger* self = this;
    // Clears the registration only if it still points at this logger.
    theLogger.compare_exchange_strong(self, nullptr);
}

Logger& LoggerInstance()
{
    if (Logger* logger = theLogger.load())
        return *logger;
    // Kept for the life of the process: library threads may log until the very end.
    static Logger* created = new Logger();
    return *created;
}

LibraryLogSilence::LibraryLogSilence()
{
    ++silenceDepth;
}

LibraryLogSilence::~LibraryLogSilence()
{
    --silenceDepth;
}

int CurrentLibraryLevel()
{
    return libraryLevel;
}

void Logger::SetLogLevel(LogLevel level)
{
    // exchange returns the old level, so only a real change reaches the library.
    if (logLevel_.exchange(level) != level)
        ApplyLibraryLogLevel();
}

void Logger::SetOnLog(LogHandler handler)
{
    LogEntryHandler onEntry;
    if (handler) {
        onEntry = [handler = std::move(handler)](const LogEntry& entry) {
            handler(entry.Sender, entry.ThreadID, entry.Level, entry.LogMsg);
        };
    }
    SetOnLogEntry(std::move(onEntry));
}

void Logger::SetOnLogEntry(LogEntryHandler handler)
{
    // On the main thread, lines queued so far go to the old handler before it is replaced.
    if (IsMainThread()) {
        PrepareMainThreadWakeUp();
        DeliverQueuedLines();
    }
    std::lock_guard guard(handlerLock_);
    onLog_ = std::move(handler);
}

void Logger::SetLogLevelByName(const std::string& text)
{
    SetLogLevel(LogLevelOfLibraryLevel(ParseLibraryLevel(text)));
}

void Logger::ApplyLibraryLogLevel()
{
    if (!LoaderInstance().IsLibraryLoaded(LibraryType::AVUtil))
        return;
    libraryLevel = LibraryLevelOf(logLevel_);
    av_log_set_level(libraryLevel);
}

void Logger::HookLibraryLog()
{
    if (!LoaderInstance().IsLibraryLoaded(LibraryType::AVUtil))
        throw AssertionFailure();
    av_log_set_callback(&Logger::LibraryLogCallback);
    ApplyLibraryLogLevel();
}

bool Logger::HasHandler()
{
    std::lock_guard guard(handlerLock_);
    return static_cast<bool>(onLog_);
}

void Logger::LogMessage(const void* sender, LogLevel level, const std::string& message)
{
    if (!HasHandler())
        return;
    LogLevel threshold = logLevel_;
    // Verbose passes even above the threshold: with a Warning threshold, a Verbose message is
    // still delivered, but not under Quiet.
    bool verbosePasses = level == LogLevel::Verbose && threshold != LogLevel::Quiet;
    if (level <= threshold || verbosePasses)
        Deliver({sender, CurrentThreadId(), level, message, CurrentLogTag()});
}

void Logger::LogFormatted(const void* sender, LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = FormatTextV(format, args);
    va_end(args);
    LogMessage(sender, level, message);
}

LogEntryHandler Logger::Handler()
{
    std::lock_guard guard(handlerLock_);
    return onLog_;
}

// A thread logging while it holds a lock (the codec lock, say) must never wait for the main thread,
// which may be waiting for that lock: lines of other threads are queued, not handed over.
void Logger::Deliver(LogEntry info)
{
    if (!triggerInMainThread_ || IsMainThread()) {
        if (triggerInMainThread_)
            DeliverQueuedLines(); // the earlier lines of other threads come first
        if (LogEntryHandler handler = Handler())
            handler(info);
        return;
    }
    bool post = false;
    {
        std::lock_guard guard(queueLock_);
        queuedLines_.push_back(std::move(info));
        // Only the first line after a drain posts; later lines join that pending drain.
        post = !deliveryPosted_;
        deliveryPosted_ = true;
    }
    if (post) {
        PostToMainThread([] {
            if (Logger* logger = theLogger.load())
                logger->DeliverQueuedLines();
        });
    }
}

void Logger::DeliverQueuedLines()
{
    std::deque<LogEntry> lines;
    {
        std::lock_guard guard(queueLock_);
        // The swap lets the handler run without queueLock_; lines queued meanwhile post a new
        // drain, because deliveryPosted_ is reset here.
        lines.swap(queuedLines_);
        deliveryPosted_ = false;
    }
    if (lines.empty())
        return;
    // The handler is fetched once per batch; if there is none, the batch is discarded.
    const LogEntryHandler handler = Handler();
    for (const LogEntry& line : lines) {
        if (!handler)
            return;
        try {
            handler(line);
        } catch (...) {
            // The thread that logged the line has gone on; there is nobody to tell.
        }
    }
}

void Logger::DeliverLibraryText(void* context, int level, const std::string& text)
{
    std::uint32_t threadId = CurrentThreadId();
    // Each string Append yields is delivered as its own entry, tagged with the thread's id.
    for (std::string& line : pendingLines_.Append(threadId, ContextHeader(context), text))
        Deliver({this, threadId, LogLevelOfLibraryLevel(level), std::move(line), CurrentLogTag()});
}

void Logger::LibraryLogCallback(void* context, int level, const char* format, va_list args)
{
    // The libraries may put colour hints above the level's low byte.
    if (level >= 0)
        level &= 0xff;
    // Filtering happens before formatting: AV_LOG_DEBUG (48) against the default 32 is dropped
    // without any work.
    if (level > libraryLevel || silenceDepth > 0)
        return;
    std::string text = FormatTextV(format, args);
    LoggerInstance().DeliverLibraryText(context, level, text);
}

} // namespace varno
