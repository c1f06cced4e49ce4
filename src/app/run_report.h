// What a command-line conversion run tells as it goes: lines for people on a terminal or in a log, or
// JSON lines for scripts. The run decides what happened; a report only words it.
#pragma once

#include "app/convert_run.h"
#include "convert/convert_events.h"
#include "jobs/job_status.h"
#include "profiles/edition.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

namespace varno {

struct RunFacts
{
    Edition RunEdition = Edition::Zune;
    int ProfileCode = 0;
    std::string ProfileName; // empty for a code the catalog does not know
    int Files = 0;           // files given
    int Parallel = 1;        // files converting at once
};

// One file of the run.
struct JobFacts
{
    int Number = 0; // its place on the command line, from 1
    int Files = 0;  // files given
    std::string Source;
    std::string Output; // the file it is written to; empty for a job that could not be set up
};

struct RunTotals
{
    int Files = 0;
    int Done = 0;
    int Failed = 0;
    int Stopped = 0;
    int Skipped = 0; // not started before the run was stopped
    bool Interrupted = false;
    std::int64_t Microseconds = 0;
    int ExitStatus = 0;
};

class RunReport
{
public:
    virtual ~RunReport() = default;
    virtual void RunStarted(const RunFacts& run) = 0;
    virtual void JobStarted(const JobFacts& job) = 0;
    // `elapsed`: µs since the job started.
    virtual void JobProgress(const JobFacts& job, const ProgressInfo& info, std::int64_t elapsed) = 0;
    // `status`: Done (converted whole), Failed (could not be set up or converted; no output is left),
    // Stopped (stopped while converting; what was written is kept) or NotConverted (the run was stopped
    // before the job started). `message`: why it failed, as the user reads it; empty otherwise. A job
    // that could not be set up ends without having started.
    virtual void JobEnded(const JobFacts& job, JobStatus status, const std::string& message,
                          std::int64_t elapsed) = 0;
    // Ctrl-C: the running jobs are asked to stop.
    virtual void Stopping() = 0;
    virtual void RunEnded(const RunTotals& totals) = 0;
};

// The text for people: a line per file on `out` (redrawn in place as a bar on a terminal), the reasons of
// failures on `err`, and the count of files converted.
std::unique_ptr<RunReport> MakeTextReport(std::ostream& out, std::ostream& err,
                                          const ConsoleOptions& console);

// One JSON object per line on `out`, flushed line by line, progress at most twice a second per job; the
// reasons of failures go to `err` as in the text.
std::unique_ptr<RunReport> MakeJsonReport(std::ostream& out, std::ostream& err);

} // namespace varno
