// What a long run leaves in the desktop program: the real main window, offscreen, with N short jobs in its
// list, started through its Start command, each job converted in a worker process. Read from
// /proc/self/status: the resident memory once the list is filled (before the run), once the run has ended,
// that again after the allocator gave its free memory back, and the peak. A run of 1,000 jobs against a
// run of 10: the memory after the run should not grow with the number of jobs converted, beyond what the
// longer list itself holds (the before-run figure). Every run in a fresh process.
//
//   bench_desktop_memory [--repeat=N]    the table (the 10-job run N times, 5 by default; the long one once)
//   bench_desktop_memory --run desktop COUNT PROGRAM-FOLDER SOURCES   one measured run
#include "bench_fixture.h"
#include "devices/clock.h"
#include "devices/null_sound_output.h"
#include "devices/recording_desktop.h"
#include "devices/recording_prompter.h"
#include "isolated_run.h"
#include "job_layer_setup.h"
#include "profiles/catalog_data.h"
#include "profiles/edition.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/settings_keys.h"
#include "run_series.h"
#include "short_jobs.h"
#include "ui/main_window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kShortRun = 10;
constexpr int kLongRun = 1000;
constexpr int kZuneProfileCode = 0; // MPEG-4 pictures and AAC in an MP4
// The size the jobs convert to, the Zune profile's own: the window's run gets preview pictures of this
// size from every job, so a tiny size would hide what a run keeps per job.
constexpr const char* kOutputFrameSize = "320x240";

// The profile the short jobs convert with in the edition this program was built as.
int DesktopProfileCode()
{
    return BuiltEdition() == Edition::General ? kJobProfileCode : kZuneProfileCode;
}

std::string OutputFolder(const std::string& program)
{
    return program + "/out";
}

// The edition this program was built as, choosing the short jobs' profile at the output frame size,
// its outputs going into the program folder; no update check reaches out.
void PrepareDesktopFolder(const std::string& program)
{
    const Edition edition = BuiltEdition();
    PrepareProgramFolder(program, edition, DesktopProfileCode(), kOutputFrameSize);
    const IniFile settings(ProductInfo::ForEdition(edition, program).SettingsFile());
    const std::optional<ProfileEntry> profile = FindProfile(edition, DesktopProfileCode());
    if (!profile)
        throw std::runtime_error("no profile " + std::to_string(DesktopProfileCode()));
    const bool written =
        settings.WriteString(settings::kSection, settings::kFormatName, profile->Name) &&
        settings.WriteString(settings::kSection, settings::kOutputDir, OutputFolder(program)) &&
        settings.WriteString(settings::kSection, settings::kNoticeUrl, "");
    if (!written)
        throw std::runtime_error("cannot write the settings in " + program);
}

// The bytes the allocator has handed out and not had back, in every arena.
double HeapInUseMiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

// The resident memory by kind of mapping, in MiB: the main heap, anonymous mappings (the allocator's
// other arenas and large blocks, thread stacks) and mapped files (the code and data of the libraries).
std::string ResidentByKind()
{
    std::ifstream maps("/proc/self/smaps");
    double heap = 0, anonymous = 0, files = 0;
    double* current = nullptr;
    for (std::string line; std::getline(maps, line);) {
        if (line.empty())
            continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string range, permissions, offset, device, inode, path;
            fields >> range >> permissions >> offset >> device >> inode >> path;
            current = path == "[heap]" ? &heap
                      : path.empty()   ? &anonymous
                      : path[0] == '/' ? &files
                                       : nullptr;
        } else if (current && line.rfind("Rss:", 0) == 0) {
            *current += std::stod(line.substr(4)) / 1024;
        }
    }
    char text[128];
    std::snprintf(text, sizeof text, "main heap %.1f, anonymous %.1f, files %.1f MiB", heap, anonymous,
                  files);
    return text;
}

// How many arenas the allocator has made: one per thread that allocated while the others were busy, up
// to eight per processor.
int ArenaCount()
{
    char* text = nullptr;
    std::size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    if (!stream)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++count;
    std::free(text);
    return count;
}

// Serves the application's events until `done` holds.
void ServeEventsUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    if (!done())
        loop.exec();
}

int MeasuredRun(const std::vector<std::string>& run)
{
    const int count = std::stoi(run[2]);
    const std::string& program = run[3];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    int argc = 1;
    char name[] = "bench_desktop_memory";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    RecordingPrompter prompter;
    RecordingDesktop desktop;
    PlayerDevices player;
    player.MakeSoundOutput = [](AudioDriver) {
        return std::make_unique<NullSoundOutput>(DefaultClock());
    };
    fs::remove_all(OutputFolder(program));
    // Each run starts from an empty list, not the one the run before left to be restored.
    fs::remove(program + "/joblist.json");
    fs::create_directories(OutputFolder(program));
    ui::MainWindow window(ui::MainWindowServices{program + "/", prompter, desktop,
                                                 [](const std::string&) { return false; }, nullptr, player,
                                                 nullptr});
    window.show();
    QApplication::processEvents();

    QStringList paths;
    for (int index = 0; index < count; ++index)
        paths << QString::fromStdString(ShortJobSource(run[4], index));
    // Files are read for the list on a thread of their own; the count comes when the last is listed.
    int added = -1;
    window.AddFiles(paths, [&added](int count) { added = count; });
    ServeEventsUntil([&] { return added >= 0; });
    if (added != count)
        throw std::runtime_error("the list took " + std::to_string(added) + " of " + std::to_string(count));
    QApplication::processEvents();

    QAction* start = window.findChild<QAction*>("mnuStart");
    if (!start)
        throw std::runtime_error("no Start command");
    const long listed = ResidentKiB();
    const double heapListed = HeapInUseMiB();
    double heapMost = heapListed;
    double heapStarted = 0;
    RunFigures figures = MeasureWork([&] {
        start->trigger();
        // Start has set up every task of the run by now.
        heapStarted = HeapInUseMiB();
        ServeEventsUntil([&] {
            heapMost = std::max(heapMost, HeapInUseMiB());
            return start->isEnabled();
        });
        // What the run left to be deleted later goes now, as it would at the window's next turn.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    });
    figures.StartResidentKiB = listed;
    figures.EndResidentKiB = ResidentKiB();
    // What the program's objects hold, apart from memory the allocator keeps free for later.
    std::printf(
        "  %d jobs: heap in use %.1f MiB before the run, %.1f once it started, at most %.1f during it, %.1f "
        "after it, in %d arenas; resident after it: %s\n",
        count, heapListed, heapStarted, heapMost, HeapInUseMiB(), ArenaCount(), ResidentByKind().c_str());
    malloc_trim(0);
    figures.TrimmedResidentKiB = ResidentKiB();
    std::printf("  %d jobs: resident after the allocator gave back its free memory: %s\n", count,
                ResidentByKind().c_str());

    const auto outputs =
        std::distance(fs::directory_iterator(OutputFolder(program)), fs::directory_iterator());
    if (outputs != count)
        throw std::runtime_error(std::to_string(outputs) + " of " + std::to_string(count) +
                                 " jobs converted" +
                                 (prompter.Texts().empty() ? "" : ": " + prompter.Texts().front()));
    ReportToParent(figures);
    return 0;
}

double MiB(long kib)
{
    return kib / 1024.0;
}

struct Memory
{
    double Listed = 0;  // MiB before the run
    double After = 0;   // after it
    double Trimmed = 0; // after it, the allocator's free memory given back
    double Peak = 0;
    double Seconds = 0;
};

// The median of each figure over the runs.
Memory MedianMemory(const std::vector<RunFigures>& runs)
{
    auto median = [&](auto figure) {
        std::vector<double> values;
        for (const RunFigures& one : runs)
            values.push_back(figure(one));
        return Median(values);
    };
    return {median([](const RunFigures& one) { return MiB(one.StartResidentKiB); }),
            median([](const RunFigures& one) { return MiB(one.EndResidentKiB); }),
            median([](const RunFigures& one) { return MiB(one.TrimmedResidentKiB); }),
            median([](const RunFigures& one) { return MiB(one.PeakKiB); }),
            median([](const RunFigures& one) { return one.Seconds; })};
}

int Table(int repeats)
{
    av_log_set_level(AV_LOG_ERROR);
    bool written = false;
    const std::string fixture = BenchFixture(written);
    const fs::path folder =
        fs::temp_directory_path() / "varno-bench" / ("desktop-memory-" + std::to_string(getpid()));
    const std::string program = (folder / "program").string();
    const std::string sources = (folder / "sources").string();
    PrepareDesktopFolder(program);
    fs::create_directories(sources);
    WriteShortJobSources(fixture, sources, kLongRun);

    std::printf("The desktop program's main window (%s edition), offscreen: N jobs of %.1f s of %s pictures "
                "and sound each, converted with profile %d at %s, each in a worker process\n",
                std::string(EditionName(BuiltEdition())).c_str(), kShortJobMicroseconds / 1e6,
                kShortJobFrameSize, DesktopProfileCode(), kOutputFrameSize);
    std::printf("Resident memory (MiB, median of the runs): before the run, after it, after it with the "
                "allocator's free memory given back, and the peak; load average %s at the start\n\n",
                LoadAverage().c_str());

    std::vector<RunFigures> shortRuns, longRuns;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        shortRuns.push_back(RunIsolated({"--run", "desktop", std::to_string(kShortRun), program, sources}));
        if (repeat == repeats / 2)
            longRuns.push_back(RunIsolated({"--run", "desktop", std::to_string(kLongRun), program, sources}));
    }
    const Memory few = MedianMemory(shortRuns);
    const Memory many = MedianMemory(longRuns);

    std::printf("%6s %5s %9s %9s %9s %9s %9s\n", "jobs", "runs", "run s", "before", "after", "trimmed",
                "peak");
    for (const auto& [jobs, runs, memory] :
         {std::tuple{kShortRun, shortRuns.size(), few}, std::tuple{kLongRun, longRuns.size(), many}})
        std::printf("%6d %5zu %9.2f %9.1f %9.1f %9.1f %9.1f\n", jobs, runs, memory.Seconds, memory.Listed,
                    memory.After, memory.Trimmed, memory.Peak);
    const int more = kLongRun - kShortRun;
    std::printf("after the run, %d jobs / %d jobs: %.3f (trimmed %.3f, peak %.3f)\n", kLongRun, kShortRun,
                many.After / few.After, many.Trimmed / few.Trimmed, many.Peak / few.Peak);
    std::printf("per job more in the list, before the run: %.1f KiB; after the run: %.1f KiB; the run's own "
                "growth (after - before): %.1f KiB per job\n",
                (many.Listed - few.Listed) * 1024 / more, (many.After - few.After) * 1024 / more,
                ((many.After - many.Listed) - (few.After - few.Listed)) * 1024 / more);
    std::printf("Load average %s at the end\n", LoadAverage().c_str());
    fs::remove_all(folder);
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    return varno::bench::BenchmarkMain(
        argc, argv, "bench_desktop_memory",
        [](const std::vector<std::string>& run) { return varno::bench::MeasuredRun(run); },
        [](int repeats) { return varno::bench::Table(repeats); });
}
