// Many small conversions on a machine with more than one core: the command-line converter's run of six
// short 720p clips to the Zune edition's profile 0 (MPEG-4 pictures at 320x240, AAC), one file at a time
// against two at once (`--jobs 2`, two worker processes), plain and with a text, an image and all four
// picture effects on every job. Every run in a fresh process; the table gives the best and the median wall
// time of each case with its processor time (the workers' included), the ratio of two at once over one at
// a time, and whether both wrote the same files. The clips are kept beside the conversion fixture for later
// runs.
//
//   bench_parallel_jobs [--repeat=N]                        the table (N runs of each case, 5 by default)
//   bench_parallel_jobs --run LAYERS JOBS PROGRAM-FOLDER SOURCES   one measured run (LAYERS plain or layered)
#include "app/convert_cli.h"
#include "app/convert_run.h"
#include "bench_fixture.h"
#include "engine_conversion.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "job_layers.h"
#include "media/library_loader.h"
#include "profiles/edition.h"
#include "run_series.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kClipCount = 6;
constexpr int kZuneProfileCode = 0; // MPEG-4 pictures at 320x240 and AAC in an MP4
constexpr std::int64_t kClipMicroseconds = 3000000;
constexpr int kJobCounts[] = {1, 2};
constexpr const char* kLayerCases[] = {"plain", "layered"};

std::string ClipName(const std::string& folder, int index)
{
    return folder + "/clip" + std::to_string(index) + ".mp4";
}

std::string OutputFolder(const std::string& program, const std::string& layers, int jobs)
{
    return program + "/out-" + layers + "-" + std::to_string(jobs);
}

int MeasuredRun(const std::vector<std::string>& run)
{
    const std::string& layers = run[1];
    const int jobs = std::stoi(run[2]);
    const std::string& program = run[3];
    const std::string output = OutputFolder(program, layers, jobs);
    std::vector<std::string> args = {"--edition", "zune", "--profile",    std::to_string(kZuneProfileCode),
                                     "--jobs",    run[2], "--output-dir", output};
    if (layers == "layered") {
        for (const std::vector<std::string>& flags : {WatermarkFlags(LogoPath(program)), EffectFlags()})
            args.insert(args.end(), flags.begin(), flags.end());
    } else if (layers != "plain") {
        throw std::runtime_error("unknown case " + layers);
    }
    for (int index = 0; index < kClipCount; ++index)
        args.push_back(ClipName(run[4], index));
    fs::remove_all(output);
    RunFigures figures = MeasureWork([&] {
        std::ostringstream out, err;
        const int status = RunConvertCommand(args, program, out, err);
        if (status != 0)
            throw std::runtime_error("the converter ended with " + std::to_string(status) + ": " +
                                     err.str().substr(0, 400));
    });
    ReportToParent(figures);
    return 0;
}

// The files a run wrote, with their sizes.
std::map<std::string, std::uintmax_t> Outputs(const std::string& folder)
{
    std::map<std::string, std::uintmax_t> outputs;
    for (const auto& entry : fs::directory_iterator(folder))
        outputs[entry.path().filename().string()] = entry.file_size();
    return outputs;
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("parallel-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program, Edition::Zune, kZuneProfileCode, "");
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
        throw std::runtime_error(LoaderInstance().LastError());

    // The fixture's first seconds, its streams copied, under every clip's name; kept with the fixture.
    const std::string sources = (fs::path(fixture).parent_path() / "parallel-clips").string();
    if (!fs::exists(ClipName(sources, kClipCount - 1))) {
        fs::remove_all(sources);
        fs::create_directories(sources);
        OutputOptions cut;
        cut.VideoCodec = "copy";
        cut.AudioCodec = "copy";
        cut.RecordingTime = kClipMicroseconds;
        const std::string first = ClipName(sources, 0);
        ConvertWithEngine(fixture, first, cut);
        for (int index = 1; index < kClipCount; ++index)
            fs::create_hard_link(first, ClipName(sources, index));
    }

    WriteLogo(LogoPath(program));

    std::printf("%d clips of %.1f s of %dx%d H.264 and AAC, converted with the Zune edition's profile %d "
                "(MPEG-4 320x240, AAC), each in a worker process\n",
                kClipCount, kClipMicroseconds / 1e6, kFixtureWidth, kFixtureHeight, kZuneProfileCode);
    std::printf("Layered: %s\n", kLayersSummary);
    std::printf("Wall time: best and median of %d, each run in a fresh process, the cases taking turns; "
                "%u processors; load average %s at the start\n\n",
                repeats, std::thread::hardware_concurrency(), LoadAverage().c_str());

    std::map<std::string, std::map<int, RunSeries>> runs;
    std::map<std::string, std::map<int, std::map<std::string, std::uintmax_t>>> outputs;
    bool sameOutputs = true;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (const std::string layers : kLayerCases) {
            auto& sizes = outputs[layers];
            for (int turn = 0; turn < 2; ++turn) {
                // Which job count goes first alternates, so that a drift of the machine's speed is shared.
                const int jobs = kJobCounts[(turn + repeat) % 2];
                runs[layers][jobs].Add(
                    RunIsolated({"--run", layers, std::to_string(jobs), program, sources}));
                sizes[jobs] = Outputs(OutputFolder(program, layers, jobs));
            }
            sameOutputs = sameOutputs && sizes[1] == sizes[2] &&
                          sizes[1].size() == static_cast<std::size_t>(kClipCount);
        }
    }

    std::printf("%-8s %-5s %9s %9s %9s %6s %9s  %s\n", "layers", "jobs", "best s", "median s", "cpu s",
                "cores", "peak MiB", "every run");
    for (const std::string layers : kLayerCases) {
        for (int jobs : kJobCounts) {
            const RunSeries& series = runs[layers][jobs];
            std::printf("%-8s %-5d %9.3f %9.3f %9.3f %6.2f %9.1f %s\n", layers.c_str(), jobs, series.Best(),
                        Median(series.seconds), series.BestCpu(), series.MedianCores(), series.MedianMiB(),
                        series.WallTimes().c_str());
        }
    }
    std::printf("(cpu s: the best run's processor time, the worker processes' included; cores: the median "
                "run's processor time / wall time, at most 2 on an idle machine)\n");
    for (const std::string layers : kLayerCases) {
        const RunSeries& one = runs[layers][1];
        const RunSeries& two = runs[layers][2];
        std::vector<double> paired;
        for (std::size_t index = 0; index < one.seconds.size(); ++index)
            paired.push_back(two.seconds[index] / one.seconds[index]);
        std::printf(
            "%s: two at once / one at a time: %.3f (best), %.3f (median), %.3f (median of the pairs)\n",
            layers.c_str(), two.Best() / one.Best(), Median(two.seconds) / Median(one.seconds),
            Median(paired));
    }
    std::printf("same outputs (names and sizes) in every run: %s\n", sameOutputs ? "yes" : "NO");
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return sameOutputs ? 0 : 1;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_parallel_jobs",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
