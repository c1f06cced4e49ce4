// What burning text subtitles into a job's pictures costs: the command-line converter's run of the 720p
// H.264 benchmark clip with a SubRip file of two-line cues covering most of its length, against the same
// run without subtitles, paired in one series. Every run in a fresh process; the table gives the best and
// median wall times and the processor time, with their ratios to the plain run (goal: at most 1.15x).
//
//   bench_burned_subtitles [--repeat=N]                             the table (N runs per case, 5 by default)
//   bench_burned_subtitles --run CASE PROGRAM-FOLDER SOURCE OUTPUT  one measured run
#include "app/convert_cli.h"
#include "bench_fixture.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "run_series.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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
    const char* Name;
    const char* Label;
    bool Subtitles;
};

constexpr Case kCases[] = {{"plain", "no subtitles", false}, {"burned", "burned-in subtitles", true}};
constexpr std::size_t kReference = 0;

std::string SubtitlePath(const std::string& program)
{
    return program + "/cues.srt";
}

// A cue every 2 s showing for 1.5 s, two lines each: text on the pictures three quarters of the time.
void WriteCues(const std::string& path)
{
    std::ofstream file(path);
    for (int cue = 0; cue < static_cast<int>(kFixtureSeconds / 2); ++cue) {
        const int start = cue * 2;
        char times[80];
        std::snprintf(times, sizeof times, "00:00:%02d,000 --> 00:00:%02d,500", start, start + 1);
        file << cue + 1 << "\n"
             << times << "\nThe quick brown fox jumps over the lazy dog, cue " << cue + 1
             << "\nand a second line of text that runs across the picture\n\n";
    }
}

std::vector<std::string> Arguments(const Case& which, const std::string& program, const std::string& source,
                                   const std::string& output)
{
    std::vector<std::string> args = {"--edition",    "general", "--profile", std::to_string(kJobProfileCode),
                                     "--output-dir", output};
    if (which.Subtitles)
        args.insert(args.end(), {"--subtitles", SubtitlePath(program)});
    args.push_back(source);
    return args;
}

const Case& FindCase(const std::string& name)
{
    for (const Case& which : kCases) {
        if (name == which.Name)
            return which;
    }
    throw std::runtime_error("unknown case " + name);
}

int MeasuredRun(const std::vector<std::string>& run)
{
    const Case& which = FindCase(run[1]);
    const std::string& output = run[4];
    fs::remove_all(output);
    const std::vector<std::string> args = Arguments(which, run[2], run[3], output);
    const RunFigures figures = MeasureWork([&] {
        std::ostringstream out, err;
        const int status = RunConvertCommand(args, run[2], out, err);
        if (status != 0)
            throw std::runtime_error("the converter ended with " + std::to_string(status) + ": " +
                                     err.str().substr(0, 400));
    });
    ReportToParent(figures);
    return 0;
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("burned-subtitles-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program);
    WriteCues(SubtitlePath(program));

    std::printf("The command-line converter, profile %d (H.264 %s), on %s\n", kJobProfileCode, kJobFrameSize,
                fixture.c_str());
    std::printf("Subtitles: a SubRip file, two-line cues over 75%% of the clip, default style\n");
    std::printf("Each run in a fresh process, %d runs per case in rotating order; load average %s at the "
                "start\n\n",
                repeats, LoadAverage().c_str());

    const std::vector<RunSeries> runs = RunRotating(repeats, std::size(kCases), [&](std::size_t index) {
        const std::string output = (folder / kCases[index].Name).string();
        return RunIsolated({"--run", kCases[index].Name, program, fixture, output});
    });
    std::vector<std::string> labels;
    for (const auto& entry : kCases)
        labels.emplace_back(entry.Label);
    PrintRatioTable(labels, runs, kReference, "; goal: burned-in at most 1.15x");
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_burned_subtitles",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
