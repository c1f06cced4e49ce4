/*
 * Names, finds and prunes run log files, and opens the log of a new run. Each name encodes a local
 * time in milliseconds: NameAt writes it, and TimeOfName reads it back, accepting only names that
 * NameAt would write exactly, so other files in the folder are never counted or removed.
 * NewRunLogPath keeps each new name after the newest existing one. RunLog::Open makes the folder,
 * creates the file through a LogWriter, attaches it and then prunes old logs.
 */
#include "jobs/run_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace varno {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNameFormat = "run-%04d-%02d-%02d_%02d-%02d-%02d.%03d.log";
// The scanning form of the same name; the widths bound each field, and TimeOfName then checks that
// the name round-trips.
constexpr const char* kNameScan = "run-%4d-%2d-%2d_%2d-%2d-%2d.%3d.log";

// A name's time is its calendar reading in milliseconds, counted as if it were UTC: plain arithmetic on
// the local clock's fields, so that the next name after one is simply one more.
using NameTime = std::int64_t;

std::string NameAt(NameTime time)
{
    const std::time_t seconds = static_cast<std::time_t>(time / 1000);
    std::tm fields{};
    // gmtime_r with no zone shift gives back exactly the local fields that LocalNameTime packed
    // with timegm.
    gmtime_r(&seconds, &fields);
    char name[64];
    std::snprintf(name, sizeof name, kNameFormat, fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                  fields.tm_hour, fields.tm_min, fields.tm_sec, static_cast<int>(time % 1000));
    return name;
}

NameTime LocalNameTime(std::chrono::system_clock::time_point start)
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(start);
    const auto millis = duration_cast<milliseconds>(start.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Local fields packed as if they were UTC: a start at 14:02:07.123 local time yields a value
    // whose NameAt reads "..._14-02-07.123".
    return static_cast<NameTime>(timegm(&local)) * 1000 + millis;
}

// The time of a run log's name; nothing for any other name.
std::optional<NameTime> TimeOfName(const std::string& name)
{
    std::tm fields{};
    int millis = 0;
    if (std::sscanf(name.c_str(), kNameScan, &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &millis) != 7)
        return std::nullopt;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    const NameTime time = static_cast<NameTime>(timegm(&fields)) * 1000 + millis;
    // Rejects names that scan but are not written this way, such as a month 13 that timegm would
    // normalize, or fields without zero padding.
    if (NameAt(time) != name)
        return std::nullopt;
    return time;
}

// The run logs of `folder`, oldest first.
std::vector<fs::path> RunLogsIn(const std::string& folder)
{
    std::error_code error;
    std::vector<fs::path> logs;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && TimeOfName(entry.path().filename().string()))
            logs.push_back(entry.path());
    }
    // Sorting by name sorts by time, because every field is zero-padded to a fixed width, from the
    // year down to the milliseconds.
    std::sort(logs.begin(), logs.end());
    return logs;
}

} // namespace

std::string RunLogFolder(const std::string& settingsFile)
{
    return (fs::path(settingsFile).parent_path() / "logs").string();
}

std::string NewRunLogPath(const std::string& folder, std::chrono::system_clock::time_point start)
{
    NameTime time = LocalNameTime(start);
    const std::vector<fs::path> logs = RunLogsIn(folder);
    if (!logs.empty())
        time = std::max(time, *TimeOfName(logs.back().filename().string()) + 1);
    return (fs::path(folder) / NameAt(time)).string();
}

void RemoveOldRunLogs(const std::string& folder, int keep)
{
    const std::vector<fs::path> logs = RunLogsIn(folder);
    if (static_cast<int>(logs.size()) <= keep)
        return;
    std::error_code error;
    // Removes the first size minus keep logs, oldest first, and treats a negative keep as 0;
    // errors from remove are ignored.
    for (std::size_t i = 0; i + static_cast<std::size_t>(std::max(keep, 0)) < logs.size(); ++i)
        fs::remove(logs[i], error);
}

std::string JobLogTag(int row)
{
    // Rows count from 0 and tags from 1: row 0 is "job 1".
    return "job " + std::to_string(row + 1);
}

Result RunLog::Open(const std::string& settingsFile)
{
    // Any earlier log is closed and its path forgotten, so a failure below leaves Path empty.
    Close();
    path_.clear();
    const std::string folder = RunLogFolder(settingsFile);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Result::Failure(folder + ": " + error.message());
    const std::string path = NewRunLogPath(folder, std::chrono::system_clock::now());
    auto writer = std::make_unique<LogWriter>();
    if (Result made = writer->AddFile(path); !made)
        return made;
    // path_ and writer_ are set only after the file has been made.
    path_ = path;
    writer_ = std::move(writer);
    writer_->Attach(true);
    // Pruning runs after the new file exists, so the new log counts among the kept ones.
    RemoveOldRunLogs(folder, kKeptRunLogs);
    return {};
}

void RunLog::Close()
{
    writer_.reset();
}

} // namespace varno
