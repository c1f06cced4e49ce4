// The run as JSON lines for scripts: "run-start", "job-start", "progress", "job-end" and "run-end"
// objects, each naming itself in its "event" field.
#include "app/json_lines.h"
#include "app/progress_line.h"
#include "app/run_report.h"
#include "jobs/run_events.h"
#include "profiles/version.h"

#include <QJsonObject>
#include <QString>
#include <map>
#include <ostream>

namespace varno {

namespace {

// Prefix of the plain-text messages on the error stream, which stay apart from the JSON lines on
// `out_`.
constexpr const char* kProgram = "varno-convert: ";
// A script that reads every line should not be flooded by a long run: twice a second per job at most.
constexpr std::int64_t kProgressSpacing = 500'000; // µs

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// Microseconds to seconds, kept to milliseconds: 1'234'567 µs becomes 1.235.
double Seconds(std::int64_t microseconds)
{
    return Rounded(static_cast<double>(microseconds) / 1'000'000, 3);
}

// A job the run never started is "skipped" for a script: nothing of it was converted or written.
QString StatusField(JobStatus status)
{
    if (status == JobStatus::NotConverted)
        return "skipped";
    // Every other status goes under the name StatusName gives it.
    const std::string_view name = StatusName(status);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString VersionText()
{
    return QString("%1.%2.%3.%4")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRelease)
        .arg(kVersionBuild);
}

// Turns each run event into one JSON line on `out_`. Messages also go as text to `err_`. It
// remembers, per job, when its last progress line was written.
class JsonReport : public RunReport
{
public:
    JsonReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    void RunStarted(const RunFacts& run) override
    {
        QJsonObject line{{"event", "run-start"},
                         {"version", VersionText()},
                         {"edition", Text(std::string(EditionName(run.RunEdition)))},
                         {"profile", run.ProfileCode},
                         {"files", run.Files},
                         {"parallel", run.Parallel}};
        // The key is added only when the run has a profile name, so a script finds it absent
        // rather than empty.
        if (!run.ProfileName.empty())
            line["profile_name"] = Text(run.ProfileName);
        WriteJsonLine(out_, line);
    }

    void JobStarted(const JobFacts& job) override
    {
        WriteJsonLine(out_, {{"event", "job-start"},
                             {"job", job.Number},
                             {"source", Text(job.Source)},
                             {"output", Text(job.Output)}});
    }

    void JobProgress(const JobFacts& job, const ProgressInfo& info, std::int64_t elapsed) override
    {
        const auto shown = lastProgress_.find(job.Number);
        // The first progress of a job is always written; a later one only once kProgressSpacing
        // has passed. Lines at 1.2 s, 1.5 s and 1.7 s: the 1.5 s one is dropped, and the 1.7 s one
        // is written, 0.5 s after 1.2 s.
        if (shown != lastProgress_.end() && elapsed - shown->second < kProgressSpacing)
            return;
        // Only written lines reset the time, so dropped ones do not push the next line further
        // off.
        lastProgress_[job.Number] = elapsed;
        QJsonObject line{{"event", "progress"},
                         {"job", job.Number},
                         {"elapsed", Seconds(elapsed)},
                         {"size", static_cast<qint64>(std::max<std::int64_t>(0, info.CurrentSize))}};
        // Percent, speed and time left appear only when their helpers can work them out from the
        // progress so far.
        if (const std::optional<int> percent = ProgressPercent(info))
            line["percent"] = *percent;
        if (const std::optional<double> speed = RealTimeSpeed(info, elapsed))
            line["speed"] = Rounded(*speed, 2);
        if (const std::optional<std::int64_t> left = RemainingMicroseconds(elapsed, info))
            line["seconds_left"] = Rounded(static_cast<double>(*left) / 1'000'000, 1);
        WriteJsonLine(out_, line);
    }

    void JobEnded(const JobFacts& job, JobStatus status, const std::string& message,
                  std::int64_t elapsed) override
    {
        QJsonObject line{{"event", "job-end"},
                         {"job", job.Number},
                         {"source", Text(job.Source)},
                         {"status", StatusField(status)}};
        // What was written stays for a job done or stopped; a failed one leaves nothing behind.
        if (status == JobStatus::Done || status == JobStatus::Stopped)
            line["output"] = Text(job.Output);
        // Seconds are given only for a job that ran and has an output path; a skipped job has no
        // time of its own.
        if (status != JobStatus::NotConverted && !job.Output.empty())
            line["seconds"] = Seconds(elapsed);
        if (!message.empty()) {
            line["message"] = Text(message);
            // The message also goes to the error stream as plain text, for a person watching the
            // run.
            err_ << kProgram << message << "\n";
        }
        WriteJsonLine(out_, line);
    }

    // Only a text note: the JSON stream gets no line for it.
    void Stopping() override { err_ << kProgram << "stopping\n"; }

    void RunEnded(const RunTotals& totals) override
    {
        // One closing line with the run's counts, its total time and the exit status.
        WriteJsonLine(out_, {{"event", "run-end"},
                             {"files", totals.Files},
                             {"done", totals.Done},
                             {"failed", totals.Failed},
                             {"stopped", totals.Stopped},
                             {"skipped", totals.Skipped},
                             {"interrupted", totals.Interrupted},
                             {"seconds", Seconds(totals.Microseconds)},
                             {"exit_status", totals.ExitStatus}});
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    std::map<int, std::int64_t> lastProgress_; // by job: the elapsed time of its last progress line
};

} // namespace

// Callers see the report only through the RunReport interface.
std::unique_ptr<RunReport> MakeJsonReport(std::ostream& out, std::ostream& err)
{
    return std::make_unique<JsonReport>(out, err);
}

} // namespace varno
