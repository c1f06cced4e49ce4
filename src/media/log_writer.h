// Writes the logger's lines to files and streams, each with its time, its job and, for problems, its
// level: "14:02:07.123 [job 2] error: [mp3float @ 0x...] Header missing". What a user reads when a
// conversion fails.
#pragma once

#include "media/logger.h"
#include "media/result.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace varno {

// One line as the writer writes it, without its line end; `clock` is the local time of day "HH:MM:SS.mmm".
std::string LogLineText(const LogEntry& entry, const std::string& clock);

class LogWriter
{
public:
    LogWriter();
    // Detaches the writer when it is attached.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Writes to `stream` as well; the stream must outlive the writer.
    void AddStream(std::ostream& stream);
    // Writes to the file `path` as well, made anew; fails with the system's reason.
    Result AddFile(const std::string& path);

    // Takes the logger's one handler. With `onLoggingThread` each line is written by the thread that
    // logs it, which only waits for other threads' lines being written, and a file holds every line up
    // to the moment the process might end; otherwise the lines reach the writer on the main thread, for
    // streams the main thread writes to as well. The logger's level is the writer's threshold.
    void Attach(bool onLoggingThread);
    // Gives the handler back (the lines queued for the main thread are written first).
    void Detach();

private:
    struct Lines;
    std::shared_ptr<Lines> lines_;
    bool attached_ = false;
    bool loggerOnMainThread_ = true;
};

} // namespace varno
