// The log of a run of the desktop program: a file "logs/run-<time>.log" beside the settings file with the
// engine's and the libraries' lines of the run's jobs, each job's source named at its start and its
// end told. The logs of the last five runs are kept.
#pragma once

#include "media/log_writer.h"
#include "media/result.h"

#include <chrono>
#include <memory>
#include <string>

namespace varno {

inline constexpr int kKeptRunLogs = 5;

// The folder of the run logs beside `settingsFile`.
std::string RunLogFolder(const std::string& settingsFile);

// "run-2025-01-31_14-02-07.123.log" for a run started at that local time, in `folder`. When that would
// not sort after every run log there (taken, or the clock went back), the name one millisecond after the
// newest is taken instead, so the names always sort as their runs started.
std::string NewRunLogPath(const std::string& folder, std::chrono::system_clock::time_point start);

// Removes the oldest run logs of `folder` until `keep` remain; other files stay.
void RemoveOldRunLogs(const std::string& folder, int keep);

// What a job's lines are marked with in a log: "job <row + 1>", the row's place in the list.
std::string JobLogTag(int row);

class RunLog
{
public:
    // Makes a new log file for a run starting now and writes the logger's lines into it, each by the
    // thread that logs it, until Close; removes the logs of older runs beyond the last five. Fails with
    // the reason when the file cannot be made (the run goes on without a log).
    Result Open(const std::string& settingsFile);
    // Stops writing; the file stays.
    void Close();
    // The file of the open or last closed log; empty when none could be made.
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<LogWriter> writer_;
    std::string path_;
};

} // namespace varno
