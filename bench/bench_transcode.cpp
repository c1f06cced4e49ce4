// The engine's conversions against their floor in the same run: each case converts the same clip with
// the engine and with a bare library pipeline using the same codec settings, every run in a fresh
// process. Prints the wall-time ratio engine/floor (best of the repeats) and the peak memory of each
// side (median of the repeats) with its ratio.
//
//   bench_transcode [--repeat=N]       the table (N runs of each side per case, 5 by default)
//   bench_transcode --run SIDE CASE IN OUT   one measured run (SIDE engine, floor or idle)
#include "bench_fixture.h"
#include "engine_conversion.h"
#include "floor_conversion.h"
#include "isolated_run.h"
#include "media/library_loader.h"
#include "media/text_printf.h"
#include "run_series.h"
#include "stream_digest.h"
#include "transcode_cases.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

constexpr double kTimeTarget = 1.10;
constexpr double kMemoryTarget = 1.20;

int MeasuredRun(const std::string& side, const std::string& caseName, const std::string& input,
                const std::string& output)
{
    RunFigures figures;
    if (side != "idle") {
        const TranscodeCase* chosen = FindTranscodeCase(caseName);
        if (chosen == nullptr)
            throw std::runtime_error("unknown case " + caseName);
        std::function<void()> convert;
        if (side == "engine") {
            // The program loads its libraries once at start; that is not part of a conversion.
            if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
                throw std::runtime_error(LoaderInstance().LastError());
            convert = [&] {
                ConvertWithEngine(input, output, chosen->Output);
            };
        } else if (side == "floor") {
            av_log_set_level(AV_LOG_ERROR);
            convert = [&] {
                ConvertWithFloor(input, output, chosen->Output);
            };
        } else {
            throw std::runtime_error("unknown side " + side);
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
    const auto fixtureStart = std::chrono::steady_clock::now();
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const double fixtureSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fixtureStart).count();
    const auto folder =
        std::filesystem::temp_directory_path() / "varno-bench" / ("run-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    std::printf("Source: %s (1280x720 H.264 25 fps, 48 kHz stereo AAC, 10 s%s)\n", fixture.c_str(),
                !written ? ", kept from an earlier run"
                         : FormatText(", written in %.1f s", fixtureSeconds).c_str());
    const RunFigures idle = RunIsolated({"--run", "idle", "-", "-", "-"});
    std::printf("Process start-up alone (libraries mapped): %.1f MiB peak\n", idle.PeakKiB / 1024.0);
    std::printf("Wall and processor time: best of %d; peak memory: median of %d; each run in a fresh "
                "process; load average %s at the start\n\n",
                repeats, repeats, LoadAverage().c_str());
    std::printf("%-10s %9s %9s %7s %7s  %10s %10s %7s  %s\n", "case", "engine s", "floor s", "ratio", "cpu",
                "engine MiB", "floor MiB", "ratio", "outputs");

    bool allMet = true;
    for (const TranscodeCase& current : TranscodeCases()) {
        const std::string engineFile = (folder / ("engine" + current.Extension)).string();
        const std::string floorFile = (folder / ("floor" + current.Extension)).string();
        RunSeries engine, floor;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            // Alternating which side goes first spreads slow moments of the machine over both.
            auto runEngine = [&] {
                engine.Add(RunIsolated({"--run", "engine", current.Name, fixture, engineFile}));
            };
            auto runFloor = [&] {
                floor.Add(RunIsolated({"--run", "floor", current.Name, fixture, floorFile}));
            };
            if (repeat % 2 == 0) {
                runEngine();
                runFloor();
            } else {
                runFloor();
                runEngine();
            }
        }
        const double timeRatio = engine.Best() / floor.Best();
        const double memoryRatio = engine.MedianMiB() / floor.MedianMiB();
        const bool met = timeRatio <= kTimeTarget && memoryRatio <= kMemoryTarget;
        allMet = allMet && met;
        std::printf("%-10s %9.3f %9.3f %7.3f %7.3f  %10.1f %10.1f %7.3f  %s%s\n", current.Name.c_str(),
                    engine.Best(), floor.Best(), timeRatio, engine.BestCpu() / floor.BestCpu(),
                    engine.MedianMiB(), floor.MedianMiB(), memoryRatio,
                    CompareOutputs(engineFile, floorFile).c_str(), met ? "" : "  (target missed)");
        const double startUp = idle.PeakKiB / 1024.0;
        std::printf("%-10s above start-up: engine %.1f MiB, floor %.1f MiB, ratio %.3f\n", "",
                    engine.MedianMiB() - startUp, floor.MedianMiB() - startUp,
                    (engine.MedianMiB() - startUp) / (floor.MedianMiB() - startUp));
        std::printf("%-10s wall times, engine:%s; floor:%s\n", "", engine.WallTimes().c_str(),
                    floor.WallTimes().c_str());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    std::printf("\nTargets: wall time ratio <= %.2f, peak memory ratio <= %.2f: %s (load average %s at the "
                "end; cpu: ratio of the best processor times, all threads)\n",
                kTimeTarget, kMemoryTarget, allMet ? "met" : "MISSED", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_transcode",
        [](const std::vector<std::string>& run) {
            return varno::bench::MeasuredRun(run[1], run[2], run[3], run[4]);
        },
        [](int repeats) { return varno::bench::Table(repeats); });
}
