// What a batch costs as it grows: the command-line converter's run of 10 and of 1,000 short jobs (peak
// memory and the most files open at once, which should not grow with the batch), and the time the job
// list takes per file added (each file is probed). Every run in a fresh process; the table gives the best
// wall time, the median peak memory and the most open files seen.
//
//   bench_batch [--repeat=N]                          the table (N runs of each case, 5 by default)
//   bench_batch --run CASE COUNT PROGRAM-FOLDER SOURCES   one measured run (CASE convert or add)
#include "app/convert_run.h"
#include "bench_fixture.h"
#include "convert/convert_component.h"
#include "devices/console_prompter.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "media/library_loader.h"
#include "profiles/edition.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "run_series.h"
#include "short_jobs.h"
#include "ui/main_window/file_adder.h"
#include "ui/main_window/job_list.h"

#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

// Table writes as many sources as the largest entry, and its ratio lines pair neighbouring cases,
// so the smaller size must come first.
constexpr int kBatchSizes[] = {10, 1000};

// Counts the process's open files every millisecond while it lives; the most seen is kept.
class OpenFileWatch
{
public:
    // The thread starts in the initializer; stop_ and peak_ are declared before thread_, so they
    // are set up before the lambda first reads them.
    OpenFileWatch()
        : thread_([this] {
              while (!stop_) {
                  // Only this thread writes peak_, so the separate load and store cannot lose a
                  // larger value.
                  peak_ = std::max(peak_.load(), CountOpenFiles());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    // Joins the thread even when an exception skips Stop; a joinable std::thread being destroyed
    // would terminate the process.
    ~OpenFileWatch() { Stop(); }
    long Stop()
    {
        stop_ = true;
        // The check lets Stop run twice, the second time from the destructor, and return the same
        // peak.
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }

private:
    static long CountOpenFiles()
    {
        DIR* folder = opendir("/proc/self/fd");
        if (!folder)
            return 0;
        long count = 0;
        // Skips "." and ".."; descriptor entries are numbers.
        while (const dirent* entry = readdir(folder))
            count += entry->d_name[0] != '.';
        closedir(folder);
        // opendir's own descriptor is in the listing: with standard input, output, error and the
        // listing, four entries give 3.
        return count - 1; // the listing's own
    }

    std::atomic<bool> stop_ = false;
    std::atomic<long> peak_ = 0;
    std::thread thread_;
};

std::vector<std::string> Sources(const std::string& folder, int count)
{
    std::vector<std::string> files;
    for (int index = 0; index < count; ++index)
        files.push_back(ShortJobSource(folder, index));
    return files;
}

void ConvertBatch(const std::string& program, const std::vector<std::string>& files)
{
    // One output folder per batch size, for example program/out-10, cleared first so files from an
    // earlier run cannot remain.
    const std::string outputs = program + "/out-" + std::to_string(files.size());
    fs::remove_all(outputs);
    // The request is built from the first file, so `files` must not be empty, and then its file
    // list is replaced by the whole batch.
    ConvertRequest request = JobRequest(files.front(), outputs);
    request.Files = files;
    request.VideoSize = kShortJobFrameSize;
    std::ostringstream out, err;
    const int status = ConvertFiles(request, Edition::General, program, out, err, ConsoleOptions{});
    // Only the first 400 characters of the error output go into the message.
    if (status != 0)
        throw std::runtime_error("the converter ended with " + std::to_string(status) + ": " +
                                 err.str().substr(0, 400));
}

// The job list's Add of `files` in an offscreen window; only the Add itself is timed.
RunFigures AddToList(const std::string& program, const std::vector<std::string>& files)
{
    // Set before QApplication is created, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_batch";
    char* argv[] = {name, nullptr};
    // Qt keeps argc and argv, which is why they are locals that outlive `application`.
    QApplication application(argc, argv);
    QTreeWidget list;
    const ProductInfo programFiles = ProductInfo::ForEdition(Edition::General, program);
    const IniFile settings(programFiles.SettingsFile());
    const IniFile formatFile(programFiles.FormatFile());
    std::ostringstream asked;
    ConsolePrompter prompter(asked);
    ConvertComponent component;
    // The libraries must load before files are added; the failure text comes from LastError.
    if (!component.LoadLibraries(program))
        throw std::runtime_error(component.LastError());
    QStringList paths;
    for (const std::string& file : files)
        paths << QString::fromStdString(file);
    int added = 0;
    // Only this lambda is timed; the window, settings and library setup above are not.
    const RunFigures figures = MeasureWork([&] {
        ui::FileAdder adder(list, settings, formatFile, prompter);
        QEventLoop loop;
        // Start returns false when the list is already adding files; the callback gets the count
        // and ends the event loop that exec runs.
        if (!adder.Start(paths, [&](int count) {
                added = count;
                loop.quit();
            }))
            throw std::runtime_error("the list was still adding files");
        loop.exec();
    });
    // A count short of the batch means some files were not taken into the list.
    if (added != static_cast<int>(files.size()))
        throw std::runtime_error("the list took " + std::to_string(added) + " of " +
                                 std::to_string(files.size()) + " files");
    return figures;
}

// The run arguments are "--run", the case, the count, the program folder and the sources folder,
// as Table passes them.
int MeasuredRun(const std::vector<std::string>& run)
{
    const std::string& name = run[1];
    const int count = std::stoi(run[2]);
    const std::string& program = run[3];
    const std::vector<std::string> files = Sources(run[4], count);
    // Loaded before anything is measured.
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
        throw std::runtime_error(LoaderInstance().LastError());
    // The watch spans the whole case, including AddToList's window and library setup, not just the
    // timed part.
    OpenFileWatch watch;
    RunFigures figures;
    if (name == "convert")
        figures = MeasureWork([&] { ConvertBatch(program, files); });
    else if (name == "add")
        figures = AddToList(program, files);
    else
        throw std::runtime_error("unknown case " + name);
    // Stop joins the sampling thread before the figures go to the parent.
    figures.PeakOpenFiles = watch.Stop();
    ReportToParent(figures);
    return 0;
}

struct Case
{
    std::string Name;
    int Count;
    RunSeries Runs;
    // The most open files seen over all of this case's runs.
    long OpenFiles = 0;
};

int Table(int repeats)
{
    // Only errors from the media libraries are logged.
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    // A folder per process id, so two benchmark runs at once use separate folders.
    const fs::path folder = fs::temp_directory_path() / "varno-bench" / ("batch-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    const std::string sources = (folder / "sources").string();
    PrepareProgramFolder(program);
    fs::create_directories(sources);
    if (!LoaderInstance().LoadLibrarySet(kEngineLibraries))
        throw std::runtime_error(LoaderInstance().LastError());

    // Written once for all cases; a batch of 10 reads the first 10 of the 1,000 sources.
    WriteShortJobSources(fixture, sources, *std::max_element(std::begin(kBatchSizes), std::end(kBatchSizes)));

    std::printf("Short jobs: %.1f s of %s pictures and sound each, converted with profile %d at %s\n",
                kShortJobMicroseconds / 1e6, kShortJobFrameSize, kJobProfileCode, kShortJobFrameSize);
    std::printf("Wall time: best of %d; peak memory: median of %d; open files: the most seen; each run in a "
                "fresh process; load average %s at the start\n\n",
                repeats, repeats, LoadAverage().c_str());

    std::vector<Case> cases;
    // The order is convert 10, convert 1000, add 10, add 1000, which the ratio lines below rely
    // on.
    for (const char* name : {"convert", "add"})
        for (int count : kBatchSizes)
            cases.push_back({name, count, {}, 0});
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (std::size_t index = 0; index < cases.size(); ++index) {
            // Each repeat starts one case later: repeat 1 runs cases 1, 2, 3, 0. This spreads
            // drift in machine load across the cases.
            Case& current = cases[(index + static_cast<std::size_t>(repeat)) % cases.size()];
            const RunFigures figures =
                RunIsolated({"--run", current.Name, std::to_string(current.Count), program, sources});
            current.Runs.Add(figures);
            current.OpenFiles = std::max(current.OpenFiles, figures.PeakOpenFiles);
        }
    }

    std::printf("%-8s %6s %9s %12s %9s %11s\n", "case", "files", "wall s", "ms per file", "peak MiB",
                "open files");
    for (const Case& current : cases)
        std::printf("%-8s %6d %9.3f %12.2f %9.1f %11ld\n", current.Name.c_str(), current.Count,
                    current.Runs.Best(), current.Runs.Best() * 1000 / current.Count, current.Runs.MedianMiB(),
                    current.OpenFiles);
    // Pairs cases 0 and 1, then 2 and 3, dividing the larger batch's median peak memory by the
    // smaller's.
    for (std::size_t index = 0; index + 1 < cases.size(); index += 2)
        std::printf("%s: peak memory of %d files / %d files = %.3f\n", cases[index].Name.c_str(),
                    cases[index + 1].Count, cases[index].Count,
                    cases[index + 1].Runs.MedianMiB() / cases[index].Runs.MedianMiB());
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    // Removes the program and source folders; the fixture clip stays in the shared folder for
    // later runs.
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

// The two lambdas are the measured-run and table entry points handed to the shared driver.
int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_batch",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
