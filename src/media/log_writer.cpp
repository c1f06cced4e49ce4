/*
 * Formats logger entries and writes them to streams and files. The destinations live in a shared
 * Lines object; the handler installed by Attach holds its own reference to it. Attach saves the
 * logger's main-thread setting the first time, and Detach restores it and clears the handler.
 */
#include "media/log_writer.h"

#include "media/log_level.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <vector>

namespace varno {

namespace {

std::string LocalClock()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds within the current second, such as 123 for "…:07.123".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    // localtime_r instead of localtime, because lines may be written from any logging thread at
    // once.
    localtime_r(&seconds, &local);
    // "HH:MM:SS.mmm" is 12 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

} // namespace

std::string LogLineText(const LogEntry& entry, const std::string& clock)
{
    std::string line = clock;
    if (!entry.Tag.empty())
        line += " [" + entry.Tag + "]";
    line += ' ';
    // Only problems are marked: the other lines are the run's story.
    if (entry.Level >= LogLevel::Panic && entry.Level <= LogLevel::Warning)
        line += std::string(LogLevelWord(entry.Level)) + ": ";
    std::string message = entry.LogMsg;
    // Trailing line ends are stripped because Write adds exactly one: "a\r\n" becomes "a".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return line + message;
}

// The destinations, shared with the handler the logger holds: a line still being written when the
// writer goes finds them in place.
struct LogWriter::Lines
{
    std::mutex lock;
    std::vector<std::ostream*> streams;
    std::vector<std::unique_ptr<std::ofstream>> files;

    void Write(const LogEntry& entry)
    {
        // The engine's verbose messages pass the logger at every level but quiet; the log keeps to its level.
        if (entry.Level > LoggerInstance().Level())
            return;
        // The line is built before taking the lock, so the lock covers only the writes.
        const std::string line = LogLineText(entry, LocalClock()) + "\n";
        std::lock_guard guard(lock);
        for (std::ostream* stream : streams)
            *stream << line << std::flush;
        for (auto& file : files)
            *file << line << std::flush;
    }
};

LogWriter::LogWriter() : lines_(std::make_shared<Lines>()) {}

LogWriter::~LogWriter()
{
    Detach();
}

void LogWriter::AddStream(std::ostream& stream)
{
    std::lock_guard guard(lines_->lock);
    lines_->streams.push_back(&stream);
}

Result LogWriter::AddFile(const std::string& path)
{
    // trunc replaces any earlier content; binary keeps "\n" untranslated.
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file->is_open())
        return Result::Failure(path + ": " + std::strerror(errno));
    std::lock_guard guard(lines_->lock);
    lines_->files.push_back(std::move(file));
    return {};
}

void LogWriter::Attach(bool onLoggingThread)
{
    Logger& logger = LoggerInstance();
    // Saved only on the first Attach, so attaching again does not overwrite the setting Detach
    // restores.
    if (!attached_)
        loggerOnMainThread_ = logger.TriggerEventInMainThread();
    logger.SetTriggerEventInMainThread(!onLoggingThread);
    // The lambda copies the shared_ptr, so the destinations outlive the writer for as long as the
    // logger holds the handler.
    logger.SetOnLogEntry([lines = lines_](const LogEntry& entry) { lines->Write(entry); });
    attached_ = true;
}

void LogWriter::Detach()
{
    if (!attached_)
        return;
    Logger& logger = LoggerInstance();
    logger.SetOnLogEntry({});
    logger.SetTriggerEventInMainThread(loggerOnMainThread_);
    attached_ = false;
}

} // namespace varno
