// What the job layer costs on top of the engine: one file converted by the command-line converter (profile
// and stored choices read, source probed, options built, the conversion component's task on its worker
// thread, its events turned into the console's lines) against the engine alone converting with the very
// options that job layer builds. A plain command-line job keeps its pictures as decoded; the third case
// adds the per-frame hook with a handler that changes nothing, which is what a job with effects, text or
// an image pays for the RGB round trip before anything is drawn. Every run in a fresh process; the table
// gives the best wall and processor times, the median peak memory, and their ratios to the engine alone.
//
//   bench_job_layer [--repeat=N]                       the table (N runs of each case, 5 by default)
//   bench_job_layer --run CASE PROGRAM-FOLDER IN OUT   one measured run (CASE job, engine, hook or idle)
#include "app/convert_run.h"
#include "bench_fixture.h"
#include "engine/transcode/transcoder.h"
#include "engine_conversion.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "media/library_loader.h"
#include "profiles/catalog_data.h"
#include "run_series.h"
#include "same_work.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

struct Case
{
    const char* Name;  // on the command line of a measured run
    const char* Label; // in the table
};

// The engine alone is the reference of the ratios.
constexpr Case kCases[] = {
    {"job", "job layer"},
    {"engine", "engine alone"},
    {"hook", "engine + hook"},
};
constexpr std::size_t kReference = 1;

// The converter's component reports progress this often; the engine alone gets the same interval so
// that both sides build and deliver the same reports.
constexpr std::int64_t kProgressMicroseconds = 250000;

void LoadEngineLibraries()
{
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
        throw std::runtime_error(LoaderInstance().LastError());
}

// One command-line conversion, timed from the call to its return.
std::function<void()> JobRun(const std::string& program, const std::string& input, const std::string& output)
{
    return [=] {
        std::ostringstream out, err;
        const int status =
            ConvertFiles(JobRequest(input, output), Edition::General, program, out, err, ConsoleOptions{});
        if (status != 0)
            throw std::runtime_error("the converter ended with " + std::to_string(status) + ": " + err.str());
    };
}

// The engine converting with the job layer's options, built before the clock starts.
std::function<void()> EngineRun(const std::string& program, const std::string& input,
                                const std::string& output, bool hook)
{
    const JobTaskOptions options = JobLayerOptions(program, input, output);
    OutputOptions record = options.Output;
    record.CustomHook = record.CustomHook || hook;
    return [=] {
        ConvertWithEngine(options.Input.FileName, record.FileName, options.Input, record,
                          [&](Transcoder& engine) {
                              engine.ProgressInterval = kProgressMicroseconds;
                              if (hook) {
                                  // The handler keeps Update set, so the bitmap goes back into every picture,
                                  // as it does after the renderer has drawn on it.
                                  engine.CustomHookRequested = true;
                                  engine.onCustomHook = [](EngineHookCall&) {
                                  };
                              }
                          });
    };
}

int MeasuredRun(const std::string& name, const std::string& program, const std::string& input,
                const std::string& output)
{
    RunFigures figures;
    if (name != "idle") {
        // An earlier run's output would give this one another name.
        fs::remove_all(output);
        std::function<void()> convert;
        if (name == "job") {
            convert = JobRun(program, input, output);
        } else if (name == "engine" || name == "hook") {
            // The program loads its libraries once at start; that is not part of a conversion.
            LoadEngineLibraries();
            convert = EngineRun(program, input, output, name == "hook");
        } else {
            throw std::runtime_error("unknown case " + name);
        }
        figures = MeasureWork(convert);
    }
    figures.PeakKiB = PeakResidentKiB();
    ReportToParent(figures);
    return 0;
}

int Table(int repeats)
{
    // The parent only writes the source and reads outputs back; the libraries' chatter would hide the table.
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("job-layer-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program);

    LoadEngineLibraries();
    const JobTaskOptions options = JobLayerOptions(program, fixture, (folder / "options").string());
    const std::string outputName = fs::path(options.Output.FileName).filename().string();
    const auto profile = FindProfile(Edition::General, kJobProfileCode);
    std::printf("Profile %d \"%s\", stored frame size %s, on %s\n", kJobProfileCode,
                profile ? profile->Name.c_str() : "?", kJobFrameSize, fixture.c_str());
    std::printf("Options the job layer builds: %s\n", OptionsSummary(options).c_str());
    const RunFigures idle = RunIsolated({"--run", "idle", program, "-", "-"});
    std::printf("Process start-up alone: %.1f MiB peak\n", idle.PeakKiB / 1024.0);
    std::printf(
        "Wall and processor time: best of %d; peak memory: median of %d; each run in a fresh process; "
        "load average %s at the start\n\n",
        repeats, repeats, LoadAverage().c_str());

    std::vector<RunSeries> runs(std::size(kCases));
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (std::size_t index = 0; index < std::size(kCases); ++index) {
            // Rotating the order spreads slow moments of the machine over all cases.
            const std::size_t chosen = (index + static_cast<std::size_t>(repeat)) % std::size(kCases);
            const std::string output = (folder / kCases[chosen].Name).string();
            runs[chosen].Add(RunIsolated({"--run", kCases[chosen].Name, program, fixture, output}));
        }
    }

    const RunSeries& reference = runs[kReference];
    std::printf("%-14s %8s %8s %9s   %7s %7s %7s\n", "case", "wall s", "cpu s", "peak MiB", "wall x", "cpu x",
                "mem x");
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const RunSeries& current = runs[index];
        std::printf("%-14s %8.3f %8.3f %9.1f   %7.3f %7.3f %7.3f\n", kCases[index].Label, current.Best(),
                    current.BestCpu(), current.MedianMiB(), current.Best() / reference.Best(),
                    current.BestCpu() / reference.BestCpu(), current.MedianMiB() / reference.MedianMiB());
    }
    std::printf("(ratios to %s; peak memory above start-up:", kCases[kReference].Label);
    for (std::size_t index = 0; index < std::size(kCases); ++index)
        std::printf(" %s %.1f MiB%s", kCases[index].Name, runs[index].MedianMiB() - idle.PeakKiB / 1024.0,
                    index + 1 < std::size(kCases) ? "," : ")\n");
    for (std::size_t index = 0; index < std::size(kCases); ++index)
        std::printf("%-14s wall times:%s\n", kCases[index].Label, runs[index].WallTimes().c_str());

    const std::string referenceFile = (folder / kCases[kReference].Name / outputName).string();
    std::printf("\nOutputs against the %s's:\n", kCases[kReference].Label);
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        if (index != kReference)
            std::printf(
                "  %-14s %s\n", kCases[index].Label,
                CompareWork((folder / kCases[index].Name / outputName).string(), referenceFile).c_str());
    }
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_job_layer",
        [](const std::vector<std::string>& run) {
            return varno::bench::MeasuredRun(run[1], run[2], run[3], run[4]);
        },
        [](int repeats) { return varno::bench::Table(repeats); });
}
