#include "app/convert_run.h"

#include "app/command_line_jobs.h"
#include "app/convert_cli.h"
#include "app/font_application.h"
#include "app/interrupt_watch.h"
#include "app/progress_line.h"
#include "app/run_report.h"
#include "base/text_rules.h"
#include "convert/convert_component.h"
#include "convert/worker_process.h"
#include "devices/console_prompter.h"
#include "jobs/job_profile.h"
#include "jobs/run_events.h"
#include "jobs/run_setup.h"
#include "media/library_loader.h"
#include "media/main_thread.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/format_parameters.h"
#include "profiles/frame_size_text.h"
#include "profiles/global_object.h"
#include "profiles/output_file_name.h"
#include "profiles/quality_choice.h"
#include "profiles/settings_keys.h"

#include <chrono>
#include <deque>
#include <ostream>

namespace varno {

namespace {

constexpr const char* kProgram = "varno-convert: ";
// Often enough for a live line, rarely enough to cost nothing.
constexpr int kProgressMilliseconds = 250;

std::int64_t NowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void ApplyOverrides(const ConvertRequest& request, StoredChoices& choices)
{
    if (request.VideoSize)
        choices.VideoSize = request.VideoSize;
    if (request.VideoBitRate)
        choices.VideoBitRate = request.VideoBitRate;
    if (request.AudioBitRate)
        choices.AudioBitRate = request.AudioBitRate;
    if (request.Zoom)
        choices.Zoom = request.Zoom;
    if (request.TargetSize)
        choices.TargetSize = request.TargetSize;
}

// The bit-rate entry that "--quality" names among the profile's own.
std::optional<std::string> ProfileQualityChoice(const IniFile& formatFile, int code,
                                                const std::string& wanted)
{
    const std::string list =
        formatFile.ReadString(settings::FormatSection(code), format_keys::kVideoBitRate, "");
    return OfferedQualityChoice(SplitList(list), wanted);
}

// Follows the run's tasks: when each starts, how it ends, and what the report is to tell of it.
class ConsoleRun
{
public:
    ConsoleRun(const RunPlan& plan, const std::vector<JobRecord>& records, RunReport& report)
        : plan_(plan), records_(records), report_(report), taskStarts_(plan.TaskRows.size(), kNotStarted)
    {
    }

    // A job that could not be set up ends before the run starts.
    void Refused(const JobFailure& failure)
    {
        ++failed_;
        report_.JobEnded(
            Job(failure.Row, {}), JobStatus::Failed,
            FailureText(records_[static_cast<std::size_t>(failure.Row)].SourceFile, failure.Message), 0);
    }

    // The run starts its first `jobs` tasks now, and then one more each time a task ends.
    void Started(int jobs)
    {
        for (int task = 0; task < jobs; ++task)
            TaskStarted();
    }

    void Progress(const ProgressInfo& info)
    {
        if (info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(plan_.TaskRows.size()))
            return;
        report_.JobProgress(TaskJob(info.TaskIndex), info, Elapsed(info.TaskIndex));
    }

    void Ended(const TerminateInfo& info)
    {
        if (info.TaskIndex == kAllTasksDone) { // the run's last event, after every task's own
            runOver_ = true;
            return;
        }
        const JobFacts job = TaskJob(info.TaskIndex);
        const std::int64_t elapsed = Elapsed(info.TaskIndex);
        if (info.Finished) {
            ++converted_;
            report_.JobEnded(job, JobStatus::Done, {}, elapsed);
        } else if (info.Exception) {
            ++failed_;
            report_.JobEnded(job, JobStatus::Failed, FailureText(job.Source, info.ExceptionMsg), elapsed);
        } else if (Began(info.TaskIndex)) {
            ++stopped_;
            report_.JobEnded(job, JobStatus::Stopped, {}, elapsed);
        } else {
            ++skipped_;
            report_.JobEnded(job, JobStatus::NotConverted, {}, 0);
        }
        TaskStarted();
    }

    // No task starts after this; the ones not started end unstarted.
    void Stopping()
    {
        stopping_ = true;
        report_.Stopping();
    }

    bool RunOver() const { return runOver_; }
    int Converted() const { return converted_; }

    RunTotals Totals(int files) const
    {
        RunTotals totals;
        totals.Files = files;
        totals.Done = converted_;
        totals.Failed = failed_;
        totals.Stopped = stopped_;
        totals.Skipped = skipped_;
        return totals;
    }

private:
    static constexpr std::int64_t kNotStarted = -1;

    int Row(int task) const { return plan_.TaskRows[static_cast<std::size_t>(task)]; }

    JobFacts Job(int row, const std::string& output) const
    {
        return {row + 1, static_cast<int>(records_.size()),
                records_[static_cast<std::size_t>(row)].SourceFile, output};
    }

    JobFacts TaskJob(int task) const
    {
        return Job(Row(task), plan_.OutputFiles[static_cast<std::size_t>(task)]);
    }

    bool Began(int task) const { return taskStarts_[static_cast<std::size_t>(task)] != kNotStarted; }

    // The component starts its tasks in list order, so the next one not started is the one starting.
    void TaskStarted()
    {
        if (stopping_ || nextStart_ >= taskStarts_.size())
            return;
        taskStarts_[nextStart_] = NowMicroseconds();
        report_.JobStarted(TaskJob(static_cast<int>(nextStart_++)));
    }

    std::int64_t Elapsed(int task) const
    {
        return Began(task) ? NowMicroseconds() - taskStarts_[static_cast<std::size_t>(task)] : 0;
    }

    const RunPlan& plan_;
    const std::vector<JobRecord>& records_;
    RunReport& report_;
    std::vector<std::int64_t> taskStarts_;
    std::size_t nextStart_ = 0;
    int converted_ = 0;
    int failed_ = 0;
    int stopped_ = 0;
    int skipped_ = 0;
    bool stopping_ = false;
    bool runOver_ = false;
};

// Runs the tasks on the component's worker threads, `jobs` at once, and serves their events here until the
// run is over; a signal stops the run as the window's Stop button does.
bool RunToTheEnd(ConvertComponent& component, ConsoleRun& console, int jobs, const InterruptWatch& interrupt)
{
    if (interrupt.Interrupted())
        return true;
    console.Started(jobs);
    component.StartTask(jobs);
    bool stopped = false;
    while (!console.RunOver()) {
        PumpMessagesUntil([&] { return console.RunOver() || (interrupt.Interrupted() && !stopped); });
        if (interrupt.Interrupted() && !stopped) {
            stopped = true;
            console.Stopping();
            component.Stop(true);
        }
    }
    return stopped;
}

// The profile given or stored, with the run's own choices over its stored ones, and the run's folder.
RunOptions CommandLineRunOptions(const ConvertRequest& request, int code, const IniFile& settings,
                                 const IniFile& formatFile, Prompter& prompter, std::ostream& err)
{
    RunOptions options;
    options.Profile = ReadJobProfile(settings, formatFile, code);
    if (!options.Profile.HasSection)
        err << kProgram << "profile " << code << " is not described in " << formatFile.Path()
            << "; converting with the defaults\n";
    ApplyOverrides(request, options.Profile.Choices);
    // A stored odd size would reach the encoder, which refuses it; the window's field makes it even.
    std::optional<std::string>& size = options.Profile.Choices.VideoSize;
    if (const std::optional<std::string> even = size ? EvenFrameSizeText(*size) : std::nullopt) {
        prompter.Show(EvenFrameSizeMessage(*even), "Input Error!");
        size = even;
    }
    if (request.OutputDir)
        options.OutputFolder = PrepareGivenOutputFolder(*request.OutputDir, prompter);
    return options;
}

} // namespace

int ConvertFiles(const ConvertRequest& request, Edition edition, const std::string& executableFolder,
                 std::ostream& out, std::ostream& err, const ConsoleOptions& console)
{
    const std::int64_t runStart = NowMicroseconds();
    // From here on Ctrl-C stops the run in order; before the first task starts it just prevents the start.
    const InterruptWatch interrupt;
    ConvertComponent component;
    if (!component.LoadLibraries(executableFolder)) {
        err << kProgram << component.LastError() << "\n";
        return kExitFailure;
    }
    const ProductInfo global = ProductInfo::ForEdition(edition, executableFolder);
    const IniFile settings(global.SettingsFile());
    const IniFile formatFile = FormatParameterFile(global.FormatFile(), edition);
    ConsolePrompter prompter(err);
    // Before anything is made, not even the output folder: a misfit is a command line to correct.
    const std::vector<std::optional<SourceFacts>> sources = ProbeSources(request);
    if (const std::optional<std::string> misfit = EditsMisfit(request, sources)) {
        err << kProgram << *misfit << "\n";
        return kExitUsage;
    }

    std::optional<FontApplication> fonts;
    if (!request.Layers.Text.Text.empty())
        fonts.emplace();
    const int code = request.ProfileCode.value_or(StoredFormatCode(settings));
    ConvertRequest effective = request;
    if (request.Quality) {
        effective.VideoBitRate = ProfileQualityChoice(formatFile, code, *request.Quality);
        if (!effective.VideoBitRate) {
            err << kProgram << "profile " << code << " offers no quality '" << *request.Quality
                << "' (see its VideoBitRate list with --show-profile " << code << ")\n";
            return kExitUsage;
        }
    }
    const RunOptions options = CommandLineRunOptions(effective, code, settings, formatFile, prompter, err);
    std::vector<JobRecord> records = CommandLineJobs(request, sources);
    std::vector<JobRow> rows;
    for (JobRecord& record : records)
        rows.push_back({true, &record});
    ApplyStoredPriority(component, settings);
    component.SetProgressInterval(kProgressMilliseconds);
    component.WorkerProgram = WorkerProgramBeside();
    component.KeepSpareWorker = true;
    const RunPlan plan = AddRunTasks(component, rows, options, settings, prompter);

    const std::unique_ptr<RunReport> report =
        console.Json ? MakeJsonReport(out, err) : MakeTextReport(out, err, console);
    const std::optional<ProfileEntry> profile = FindProfile(edition, code);
    report->RunStarted({edition, code, profile ? profile->Name : std::string(),
                        static_cast<int>(records.size()), request.Jobs});
    ConsoleRun run(plan, records, *report);
    for (const JobFailure& failure : plan.Failures)
        run.Refused(failure);
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        run.Progress(*info);
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        run.Ended(info);
    };
    const bool stopped = plan.TaskRows.empty() ? interrupt.Interrupted()
                                               : RunToTheEnd(component, run, request.Jobs, interrupt);
    component.ClearTasks();
    component.OnProgress = {};
    component.OnTerminate = {};

    const int files = static_cast<int>(request.Files.size());
    RunTotals totals = run.Totals(files);
    totals.Interrupted = stopped;
    totals.Microseconds = NowMicroseconds() - runStart;
    totals.ExitStatus = stopped ? kExitInterrupted : run.Converted() == files ? kExitOk : kExitFailure;
    report->RunEnded(totals);
    return totals.ExitStatus;
}

} // namespace varno
