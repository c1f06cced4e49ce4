#include "app/convert_run.h"

#include "app/command_line_jobs.h"
#include "app/convert_cli.h"
#include "app/font_application.h"
#include "app/interrupt_watch.h"
#include "app/progress_line.h"
#include "base/text_rules.h"
#include "convert/convert_component.h"
#include "convert/worker_process.h"
#include "devices/console_prompter.h"
#include "jobs/job_profile.h"
#include "jobs/run_events.h"
#include "jobs/run_setup.h"
#include "media/library_loader.h"
#include "media/main_thread.h"
#include "profiles/extra_profiles.h"
#include "profiles/format_parameters.h"
#include "profiles/frame_size_text.h"
#include "profiles/global_object.h"
#include "profiles/output_file_name.h"
#include "profiles/quality_choice.h"
#include "profiles/settings_keys.h"

#include <chrono>
#include <deque>
#include <filesystem>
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
}

// The bit-rate entry that "--quality" names among the profile's own.
std::optional<std::string> ProfileQualityChoice(const IniFile& formatFile, int code,
                                                const std::string& wanted)
{
    const std::string list =
        formatFile.ReadString(settings::FormatSection(code), format_keys::kVideoBitRate, "");
    return OfferedQualityChoice(SplitList(list), wanted);
}

// Shows the run on the terminal: one line per file, the reasons of failures, and what became of each.
class ConsoleRun
{
public:
    ConsoleRun(const RunPlan& plan, const std::vector<JobRecord>& records, std::ostream& out,
               std::ostream& err, bool live)
        : plan_(plan), records_(records), out_(out), err_(err), live_(live), taskStarts_(plan.TaskRows.size())
    {
    }

    // The run starts its first `jobs` tasks now, and then one more each time a task ends.
    void Started(int jobs)
    {
        for (int task = 0; task < jobs; ++task)
            TaskStarted();
    }

    void Progress(const ProgressInfo& info)
    {
        if (!live_ || info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(plan_.TaskRows.size()))
            return;
        Show(ProgressLine(Label(info.TaskIndex), info, Elapsed(info.TaskIndex)), false);
    }

    void Ended(const TerminateInfo& info)
    {
        if (info.TaskIndex == kAllTasksDone) { // the run's last event, after every task's own
            runOver_ = true;
            return;
        }
        const std::string elapsed = ClockText(Elapsed(info.TaskIndex));
        const std::string source = records_[static_cast<std::size_t>(Row(info.TaskIndex))].SourceFile;
        if (info.Finished) {
            ++converted_;
            Show(Label(info.TaskIndex) + "  100%  done in " + elapsed + "  -> " +
                     plan_.OutputFiles[static_cast<std::size_t>(info.TaskIndex)],
                 true);
        } else if (info.Exception) {
            Show(Label(info.TaskIndex) + "  failed after " + elapsed, true);
            err_ << kProgram << FailureText(source, info.ExceptionMsg) << "\n";
        } else {
            Show(Label(info.TaskIndex) + "  stopped", true);
        }
        TaskStarted();
    }

    bool RunOver() const { return runOver_; }
    int Converted() const { return converted_; }

private:
    int Row(int task) const { return plan_.TaskRows[static_cast<std::size_t>(task)]; }

    // The component starts its tasks in list order, so the next one not started is the one starting.
    void TaskStarted()
    {
        if (nextStart_ < taskStarts_.size())
            taskStarts_[nextStart_++] = NowMicroseconds();
    }

    std::int64_t Elapsed(int task) const
    {
        return NowMicroseconds() - taskStarts_[static_cast<std::size_t>(task)];
    }

    std::string Label(int task) const
    {
        const std::string& source = records_[static_cast<std::size_t>(Row(task))].SourceFile;
        // Counted over every file given, as the summary counts them, also when some could not start.
        // Appended piece by piece: the optimiser warns falsely about a chain of temporaries here.
        std::string label = "[";
        label += std::to_string(Row(task) + 1);
        label += "/";
        label += std::to_string(records_.size());
        label += "] ";
        label += std::filesystem::path(source).filename().string();
        return label;
    }

    // A live line is rewritten in place; a final one ends with a line break.
    void Show(const std::string& line, bool final)
    {
        if (live_) {
            const std::size_t width = line.size();
            out_ << "\r" << line << std::string(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
            shownWidth_ = final ? 0 : width;
        } else {
            out_ << line;
        }
        out_ << (final ? "\n" : "") << std::flush;
    }

    const RunPlan& plan_;
    const std::vector<JobRecord>& records_;
    std::ostream& out_;
    std::ostream& err_;
    bool live_;
    std::vector<std::int64_t> taskStarts_;
    std::size_t nextStart_ = 0;
    std::size_t shownWidth_ = 0;
    int converted_ = 0;
    bool runOver_ = false;
};

// Runs the tasks on the component's worker threads, `jobs` at once, and serves their events here until the
// run is over; a signal stops the run as the window's Stop button does.
bool RunToTheEnd(ConvertComponent& component, ConsoleRun& console, int jobs, const InterruptWatch& interrupt,
                 std::ostream& err, bool live)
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
            err << (live ? "\n" : "") << kProgram << "stopping\n";
            component.Stop(true);
        }
    }
    return stopped;
}

// The profile given or stored, with the run's own choices over its stored ones, and the run's folder.
RunOptions CommandLineRunOptions(const ConvertRequest& request, const IniFile& settings,
                                 const IniFile& formatFile, Prompter& prompter, std::ostream& err)
{
    RunOptions options;
    const int code = request.ProfileCode.value_or(StoredFormatCode(settings));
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
    ConvertRequest effective = request;
    if (request.Quality) {
        const int code = request.ProfileCode.value_or(StoredFormatCode(settings));
        effective.VideoBitRate = ProfileQualityChoice(formatFile, code, *request.Quality);
        if (!effective.VideoBitRate) {
            err << kProgram << "profile " << code << " offers no quality '" << *request.Quality
                << "' (see its VideoBitRate list with --show-profile " << code << ")\n";
            return kExitUsage;
        }
    }
    const RunOptions options = CommandLineRunOptions(effective, settings, formatFile, prompter, err);
    std::vector<JobRecord> records = CommandLineJobs(request, sources);
    std::vector<JobRow> rows;
    for (JobRecord& record : records)
        rows.push_back({true, &record});
    ApplyStoredPriority(component, settings);
    component.SetProgressInterval(kProgressMilliseconds);
    component.WorkerProgram = WorkerProgramBeside();
    component.KeepSpareWorker = true;
    const RunPlan plan = AddRunTasks(component, rows, options, settings, prompter);
    for (const JobFailure& failure : plan.Failures)
        err << kProgram
            << FailureText(records[static_cast<std::size_t>(failure.Row)].SourceFile, failure.Message)
            << "\n";

    ConsoleRun run(plan, records, out, err, console.LiveProgress);
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        run.Progress(*info);
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        run.Ended(info);
    };
    const bool stopped = plan.TaskRows.empty() ? interrupt.Interrupted()
                                               : RunToTheEnd(component, run, request.Jobs, interrupt, err,
                                                             console.LiveProgress);
    component.ClearTasks();
    component.OnProgress = {};
    component.OnTerminate = {};

    const std::size_t files = request.Files.size();
    out << (stopped ? "Stopped: " : "") << run.Converted() << " of " << files
        << (files == 1 ? " file" : " files") << " converted.\n";
    if (stopped)
        return kExitInterrupted;
    return run.Converted() == static_cast<int>(files) ? kExitOk : kExitFailure;
}

} // namespace varno
