// What the per-frame hook and a filter chain cost on top of a plain conversion: the H.264 case of the
// conversion benchmark as it is, with a hook that changes nothing but has every picture written back
// from its bitmap, and with the scaling done by a "scale,pad" chain (letterboxed to the same size).
// Every run in a fresh process; prints the best wall and processor times and their ratios to the plain
// conversion.
//
//   bench_video_processing [--repeat=N]            the table (N runs of each variant, 5 by default)
//   bench_video_processing --run VARIANT - IN OUT  one measured run
#include "bench_fixture.h"
#include "engine/transcode/transcoder.h"
#include "engine_conversion.h"
#include "isolated_run.h"
#include "media/library_loader.h"
#include "run_series.h"
#include "transcode_cases.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

const char* const kCase = "h264-aac";
const char* const kVariants[] = {"plain", "hook", "chain"};

// The case's record and engine set-up for one variant.
void Prepare(const std::string& variant, OutputOptions& record, std::function<void(Transcoder&)>& prepare)
{
    if (variant == "hook") {
        // The handler keeps Update set, so the bitmap goes back into every picture.
        prepare = [](Transcoder& engine) {
            engine.onCustomHook = [](EngineHookCall&) {
            };
        };
    } else if (variant == "chain") {
        // 1280x720 fitted into 640x480 the way the letterbox zoom mode builds it.
        record.FrameSize.clear();
        record.VideoFilters = "scale=640:360,pad=640:480:0:60:black";
    } else if (variant != "plain") {
        throw std::runtime_error("unknown variant " + variant);
    }
}

int MeasuredRun(const std::string& variant, const std::string& input, const std::string& output)
{
    const TranscodeCase* chosen = FindTranscodeCase(kCase);
    if (chosen == nullptr)
        throw std::runtime_error(std::string("no case ") + kCase);
    OutputOptions record = chosen->Output;
    std::function<void(Transcoder&)> prepare;
    Prepare(variant, record, prepare);
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
        throw std::runtime_error(LoaderInstance().LastError());
    ReportToParent(MeasureWork([&] { ConvertWithEngine(input, output, record, prepare); }));
    return 0;
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const auto folder =
        std::filesystem::temp_directory_path() / "varno-bench" / ("video-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("Case %s on %s; best of %d runs, each in a fresh process\n\n", kCase, fixture.c_str(),
                repeats);
    std::printf("%-8s %9s %7s %9s %7s\n", "variant", "wall s", "ratio", "cpu s", "ratio");

    std::vector<double> best(std::size(kVariants), 1e300), bestCpu(std::size(kVariants), 1e300);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (std::size_t index = 0; index < std::size(kVariants); ++index) {
            // Rotating the order spreads slow moments of the machine over all variants.
            const std::size_t variant = (index + static_cast<std::size_t>(repeat)) % std::size(kVariants);
            const std::string output = (folder / (std::string(kVariants[variant]) + ".mp4")).string();
            const RunFigures figures = RunIsolated({"--run", kVariants[variant], "-", fixture, output});
            best[variant] = std::min(best[variant], figures.Seconds);
            bestCpu[variant] = std::min(bestCpu[variant], figures.CpuSeconds);
        }
    }
    for (std::size_t variant = 0; variant < std::size(kVariants); ++variant) {
        std::printf("%-8s %9.3f %7.3f %9.3f %7.3f\n", kVariants[variant], best[variant],
                    best[variant] / best[0], bestCpu[variant], bestCpu[variant] / bestCpu[0]);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_video_processing",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run[1], run[3], run[4]); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
