// What running each conversion in a worker process costs. A batch of 20 short clips goes through the
// conversion component twice, the same tasks set up the same way: on threads of this process (the
// reference) and each in a varno-worker process started from beside this program. The table gives the
// best and median wall times, the processor time (the workers' included), the ratio workers / in-process
// and the extra time per job. Then the start of a worker alone: a job that fails at once (its source does
// not exist), timed from the spawn to the worker's first message and to its end, beside the spawn of a
// program that does nothing and of the worker program without a job.
//
//   bench_workers [--repeat=N]                               the table (N runs of each case, 5 by default)
//   bench_workers --run CASE COUNT PROGRAM-FOLDER SOURCES    one measured run (CASE inprocess or workers)
#include "app/command_line_jobs.h"
#include "bench_fixture.h"
#include "convert/convert_component.h"
#include "convert/worker_process.h"
#include "devices/console_prompter.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "jobs/job_profile.h"
#include "jobs/run_setup.h"
#include "media/main_thread.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/output_file_name.h"
#include "run_series.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

extern char** environ;

namespace varno::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClipCount = 20;
constexpr const char* kCases[] = {"inprocess", "workers"};
constexpr int kStartSamples = 20;

ClipRecipe ShortClip()
{
    ClipRecipe recipe;
    recipe.FileName = "workers-clip-640x360-2s.mp4";
    recipe.Width = 640;
    recipe.Height = 360;
    recipe.VideoBitRate = 1500000;
    recipe.Seconds = 2.0;
    return recipe;
}

std::string ClipName(const std::string& folder, int index)
{
    return folder + "/clip" + std::to_string(index) + ".mp4";
}

// The clips through the component as the command-line converter sets them up, one at a time; `worker`
// empty converts on a thread of this process.
void ConvertThroughComponent(const std::string& program, const std::vector<std::string>& clips,
                             const std::string& output, const std::string& worker)
{
    ConvertComponent component;
    if (!component.LoadLibraries(program))
        throw std::runtime_error(component.LastError());
    const ProductInfo files = ProductInfo::ForEdition(Edition::General, program);
    const IniFile settings(files.SettingsFile());
    const IniFile formatFile(files.FormatFile());
    std::ostringstream asked;
    ConsolePrompter prompter(asked);

    ConvertRequest request = JobRequest(clips.front(), output);
    request.Files = clips;
    std::vector<JobRecord> records = CommandLineJobs(request, ProbeSources(request));
    std::vector<JobRow> rows;
    for (JobRecord& record : records)
        rows.push_back({true, &record});
    RunOptions options;
    options.Profile = ReadJobProfile(settings, formatFile, kJobProfileCode);
    options.OutputFolder = PrepareGivenOutputFolder(output, prompter);
    component.SetProgressInterval(250);
    component.WorkerProgram = worker;
    // As both programs run their workers: one started ahead of the job that takes it.
    component.KeepSpareWorker = !worker.empty();
    const RunPlan plan = AddRunTasks(component, rows, options, settings, prompter);
    if (!plan.Failures.empty() || plan.TaskRows.size() != clips.size())
        throw std::runtime_error("not every clip became a task: " + asked.str());

    int converted = 0;
    bool over = false;
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        if (info.TaskIndex == kAllTasksDone)
            over = true;
        else if (info.Finished)
            ++converted;
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return over; });
    component.ClearTasks();
    component.OnTerminate = {};
    if (converted != static_cast<int>(clips.size()))
        throw std::runtime_error(std::to_string(converted) + " of " + std::to_string(clips.size()) +
                                 " clips converted");
}

int MeasuredRun(const std::vector<std::string>& run)
{
    const std::string& which = run[1];
    const int count = std::stoi(run[2]);
    const std::string& program = run[3];
    std::vector<std::string> clips;
    for (int index = 0; index < count; ++index)
        clips.push_back(ClipName(run[4], index));
    const std::string output = program + "/out-" + which;
    fs::remove_all(output);
    std::string worker;
    if (which == "workers")
        worker = WorkerProgramBeside();
    else if (which != "inprocess")
        throw std::runtime_error("unknown case " + which);
    const RunFigures figures = MeasureWork([&] { ConvertThroughComponent(program, clips, output, worker); });
    ReportToParent(figures);
    return 0;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Spawns `program` with `arguments`, its output thrown away, and waits for it: milliseconds.
double SpawnAndReap(const std::string& program, std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Milliseconds(Clock::now() - start);
}

struct WorkerStart
{
    double FirstMessageMs = 0; // from the spawn to the first line the worker sent
    double EndMs = 0;          // from the spawn until it has ended and been reaped
};

// A worker handed a job whose source does not exist: it starts, reads the job, fails and ends.
WorkerStart TimeWorkerStart(const std::string& worker, const std::string& folder)
{
    WorkerJob job;
    job.Input.FileName = folder + "/no-such-source.mp4";
    job.Outputs.push_back({folder + "/never-written.mp4", OutputOptions{}});
    WorkerProcess process;
    std::optional<Clock::time_point> first;
    const auto start = Clock::now();
    if (const Result started = process.Start(worker, job); !started)
        throw std::runtime_error(started.Error());
    WorkerEvents events;
    events.Log = [&](LogLevel, const std::string&) {
        if (!first)
            first = Clock::now();
    };
    events.Progress = [&](const ProgressReport&) {
        if (!first)
            first = Clock::now();
    };
    const WorkerEnd end = process.Serve(events, WorkerLimits{});
    const auto ended = Clock::now();
    if (end.Finished)
        throw std::runtime_error("a job without a source converted");
    return {Milliseconds(first.value_or(ended) - start), Milliseconds(ended - start)};
}

void PrintWorkerStart(const std::string& folder)
{
    const std::string worker = WorkerProgramBeside();
    std::vector<double> idle, bare, firstMessage, end;
    for (int sample = 0; sample < kStartSamples; ++sample) {
        idle.push_back(SpawnAndReap("/bin/true", {}));
        bare.push_back(SpawnAndReap(worker, {}));
        const WorkerStart started = TimeWorkerStart(worker, folder);
        firstMessage.push_back(started.FirstMessageMs);
        end.push_back(started.EndMs);
    }
    auto best = [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    };
    std::printf("\nThe start of a worker, %d samples taking turns (ms):\n", kStartSamples);
    std::printf("%-52s %8s %8s\n", "", "best", "median");
    std::printf("%-52s %8.1f %8.1f\n", "spawn and reap /bin/true (the floor)", best(idle), Median(idle));
    std::printf("%-52s %8.1f %8.1f\n", "spawn and reap varno-worker without a job", best(bare), Median(bare));
    std::printf("%-52s %8.1f %8.1f\n", "worker with a failing job: spawn to first message",
                best(firstMessage), Median(firstMessage));
    std::printf("%-52s %8.1f %8.1f\n", "worker with a failing job: spawn to end, reaped", best(end),
                Median(end));
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string clip = BenchClip(ShortClip(), written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("workers-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    const std::string sources = (folder / "sources").string();
    PrepareProgramFolder(program);
    fs::create_directories(sources);
    for (int index = 0; index < kClipCount; ++index)
        fs::create_hard_link(clip, ClipName(sources, index));

    std::printf("%d clips of %.1f s of %dx%d H.264 and AAC, converted with profile %d (H.264 %s) one at a "
                "time through the conversion component: in this process, and each in a worker process\n",
                kClipCount, ShortClip().Seconds, ShortClip().Width, ShortClip().Height, kJobProfileCode,
                kJobFrameSize);
    std::printf("Each run in a fresh process, the cases taking turns, %d runs each; load average %s at the "
                "start\n\n",
                repeats, LoadAverage().c_str());

    std::vector<RunSeries> runs(std::size(kCases));
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (std::size_t turn = 0; turn < std::size(kCases); ++turn) {
            const std::size_t chosen = (turn + static_cast<std::size_t>(repeat)) % std::size(kCases);
            runs[chosen].Add(
                RunIsolated({"--run", kCases[chosen], std::to_string(kClipCount), program, sources}));
        }
    }

    std::printf("%-10s %8s %8s %8s %6s %9s  %s\n", "case", "best s", "median s", "cpu s", "cores", "peak MiB",
                "every run");
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const RunSeries& series = runs[index];
        std::printf("%-10s %8.3f %8.3f %8.3f %6.2f %9.1f %s\n", kCases[index], series.Best(),
                    Median(series.seconds), series.BestCpu(), series.MedianCores(), series.MedianMiB(),
                    series.WallTimes().c_str());
    }
    std::printf("(cpu s: the best run's processor time, the worker processes' included; cores: the median "
                "run's processor time / wall time)\n");
    const RunSeries& inProcess = runs[0];
    const RunSeries& workers = runs[1];
    std::vector<double> ratios, extras;
    for (std::size_t index = 0; index < inProcess.seconds.size(); ++index) {
        ratios.push_back(workers.seconds[index] / inProcess.seconds[index]);
        extras.push_back((workers.seconds[index] - inProcess.seconds[index]) * 1000 / kClipCount);
    }
    std::printf("workers / in-process: %.3f (best), %.3f (median), %.3f (median of the pairs)\n",
                workers.Best() / inProcess.Best(), Median(workers.seconds) / Median(inProcess.seconds),
                Median(ratios));
    std::printf("extra per job: %.1f ms (best), %.1f ms (median), %.1f ms (median of the pairs)\n",
                (workers.Best() - inProcess.Best()) * 1000 / kClipCount,
                (Median(workers.seconds) - Median(inProcess.seconds)) * 1000 / kClipCount, Median(extras));

    PrintWorkerStart(folder.string());
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_workers",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
