// What a target size costs: the command-line converter's run of the 720p H.264 benchmark clip aiming at a
// size, in two passes, against the same run with the profile's bit rate. The size is the plain run's own
// output size, so both spend about the same bits on the pictures; between the two lies the first pass
// (pictures only, written nowhere) and the statistics it hands the second. Every run in a fresh process;
// the table gives the best and median wall times and the processor time, with their ratios to the plain
// run, and how close the sized output came to its size.
//
//   bench_target_size [--repeat=N]                                   the table (N runs each, 5 by default)
//   bench_target_size --run CASE PROGRAM-FOLDER SOURCE OUTPUT  one measured run (CASE "plain" or
//                                                              "sized:KB")
#include "app/convert_cli.h"
#include "bench_fixture.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "run_series.h"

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

constexpr const char* kPlain = "plain";
constexpr const char* kSized = "sized:"; // followed by the size in KB

int MeasuredRun(const std::vector<std::string>& run)
{
    const std::string& program = run[2];
    const std::string& output = run[4];
    fs::remove_all(output);
    std::vector<std::string> args = {"--edition",    "general", "--profile", std::to_string(kJobProfileCode),
                                     "--output-dir", output};
    if (run[1].rfind(kSized, 0) == 0)
        args.insert(args.end(), {"--target-size", run[1].substr(std::string(kSized).size()) + "k"});
    args.push_back(run[3]);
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

std::uintmax_t OutputSize(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        return fs::file_size(entry.path());
    throw std::runtime_error("no output in " + folder.string());
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("target-size-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    PrepareProgramFolder(program);

    // One unmeasured plain run gives the size the sized runs aim at, in whole KB.
    RunIsolated({"--run", kPlain, program, fixture, (folder / kPlain).string()});
    const std::uintmax_t plainBytes = OutputSize(folder / kPlain);
    const std::string size = std::to_string(plainBytes / 1024);

    std::printf("The command-line converter, profile %d (H.264 %s), on %s\n", kJobProfileCode, kJobFrameSize,
                fixture.c_str());
    std::printf("Sized: --target-size %sk (the plain run's output), two passes\n", size.c_str());
    std::printf("Each run in a fresh process, %d runs per case in rotating order; load average %s at the "
                "start\n\n",
                repeats, LoadAverage().c_str());

    const std::vector<RunSeries> runs = RunRotating(repeats, 2, [&](std::size_t index) {
        return index == 0
                   ? RunIsolated({"--run", kPlain, program, fixture, (folder / kPlain).string()})
                   : RunIsolated({"--run", kSized + size, program, fixture, (folder / "sized").string()});
    });
    PrintRatioTable({"plain", "target size"}, runs, 0);
    const double target = static_cast<double>(plainBytes / 1024 * 1024);
    const std::uintmax_t sizedBytes = OutputSize(folder / "sized");
    std::printf("\nSized output: %ju bytes, %.4f of its target size\n", sizedBytes,
                static_cast<double>(sizedBytes) / target);
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_target_size",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
