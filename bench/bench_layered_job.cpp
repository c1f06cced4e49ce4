// What a job's picture effects and watermarks cost: the command-line converter's run of the 720p H.264
// benchmark clip with its flags for a text, an image and all four effects, against the same run without
// them. Between the two lies everything a layered job adds: the per-frame hook with its RGB round trip and
// the renderer's work on every decoded picture. Two more cases split the renderer's share into the
// effects alone and the text and image alone; a last one has three blurred areas and nothing else. Every run
// in a fresh process; the table gives the best and median wall times and the processor time, with their
// ratios to the plain run.
//
//   bench_layered_job [--repeat=N]                             the table (N runs of each case, 5 by default)
//   bench_layered_job --run CASE PROGRAM-FOLDER SOURCE OUTPUT  one measured run
#include "app/convert_cli.h"
#include "bench_fixture.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "job_layers.h"
#include "run_series.h"
#include "same_work.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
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
    bool Effects;
    bool Watermarks;
    bool Blurs = false;
};

// The plain run is the reference of the ratios.
constexpr Case kCases[] = {
    {"plain", "no layers", false, false},
    {"layers", "text+image+effects", true, true},
    {"effects", "effects only", true, false},
    {"marks", "text+image only", false, true},
    {"blurs", "three blurred areas", false, false, true},
};
constexpr std::size_t kReference = 0;

std::vector<std::string> Arguments(const Case& which, const std::string& program, const std::string& source,
                                   const std::string& output)
{
    std::vector<std::string> args = {"--edition",    "general", "--profile", std::to_string(kJobProfileCode),
                                     "--output-dir", output};
    if (which.Watermarks) {
        const std::vector<std::string> flags = WatermarkFlags(LogoPath(program));
        args.insert(args.end(), flags.begin(), flags.end());
    }
    if (which.Effects) {
        const std::vector<std::string> flags = EffectFlags();
        args.insert(args.end(), flags.begin(), flags.end());
    }
    if (which.Blurs) {
        const std::vector<std::string> flags = BlurFlags();
        args.insert(args.end(), flags.begin(), flags.end());
    }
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
    const std::string& program = run[2];
    const std::string& output = run[4];
    // An earlier run's output would give this one another name.
    fs::remove_all(output);
    const std::vector<std::string> args = Arguments(which, program, run[3], output);
    const RunFigures figures = MeasureWork([&] {
        std::ostringstream out, err;
        const int status = RunConvertCommand(args, program, out, err);
        if (status != 0)
            throw std::runtime_error("the converter ended with " + std::to_string(status) + ": " +
                                     err.str().substr(0, 400));
    });
    ReportToParent(figures);
    return 0;
}

// The one file a case's run wrote.
std::string OutputOf(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        return entry.path().string();
    throw std::runtime_error("no output in " + folder.string());
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("layered-job-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program);
    WriteLogo(LogoPath(program));

    std::printf("The command-line converter, profile %d (H.264 %s), on %s\n", kJobProfileCode, kJobFrameSize,
                fixture.c_str());
    std::printf("Layers: %s\n", kLayersSummary);
    std::printf("Blurred areas: %s\n", kBlursSummary);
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
    PrintRatioTable(labels, runs, kReference);

    const std::string referenceFile = OutputOf(folder / kCases[kReference].Name);
    std::printf("\nOutputs against the %s run's:\n", kCases[kReference].Label);
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        if (index != kReference)
            std::printf("  %-20s %s\n", kCases[index].Label,
                        CompareWork(OutputOf(folder / kCases[index].Name), referenceFile).c_str());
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
        argc, argv, "bench_layered_job",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
