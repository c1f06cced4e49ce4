// Conversions in worker processes: the events come back as from a thread, a worker that dies or stalls
// fails its own task only, pause holds the whole process, and stop lets it finish a playable file.
#include "component_test_base.h"
#include "convert/worker_process.h"
#include "fixtures/media_writer.h"
#include "probe/media_probe.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// The worker processes this test process started that still run (or are held).
std::set<pid_t> WorkerChildren()
{
    std::set<pid_t> children;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        pid_t pid = 0;
        while (list >> pid)
            children.insert(pid);
    }
    return children;
}

// Field `number` (counted from 1, as proc(5) does) of /proc/<pid>/stat.
long StatField(pid_t pid, int number)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold blanks, start after its closing bracket.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; fields >> field; ++index) {
        if (index == number)
            return std::stol(field);
    }
    return -1;
}

// User and system processor time of a process, in clock ticks.
long ProcessorTicks(pid_t pid)
{
    return StatField(pid, 14) + StatField(pid, 15);
}

class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { unsetenv(name_); }

private:
    const char* name_;
};

class WorkerTest : public ComponentTestBase
{
protected:
    void SetUp() override
    {
        ComponentTestBase::SetUp();
        component.WorkerProgram = WorkerProgramBeside();
    }

    // A clip of `seconds` (176 x 144 MPEG-4 at 25 fps, stereo MP2) under a name of its own.
    std::string Source(const std::string& name, double seconds = 2.0)
    {
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Seconds = seconds;
        AudioTrack audio;
        audio.Seconds = seconds;
        recipe.Audio = {audio};
        const std::string path = folder.File(name);
        WriteMediaFile(path, recipe);
        return path;
    }

    // Converted at the pictures' own pace, so that a long source is still converting when the test acts.
    int AddTask(const std::string& source, const std::string& output, bool atOwnPace = false)
    {
        const int index = component.AddTask(source);
        EXPECT_GE(index, 0) << component.LastError();
        OutputOptions options;
        options.VideoCodec = "mpeg4";
        if (atOwnPace)
            options.ExtOptions = "re";
        EXPECT_TRUE(component.SetOutputFile(index, folder.File(output), &options)) << component.LastError();
        return index;
    }

    // Runs the tasks `parallel` at once, calling `whileConverting` with the worker's process id once the
    // first task has reported progress.
    void RunWith(int parallel, const std::function<void(pid_t worker)>& whileConverting = {})
    {
        std::atomic<bool> converting = false;
        component.SetProgressInterval(100);
        component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
            if (info->TaskIndex == 0 && info->Frame > 0)
                converting = true;
        };
        const std::set<pid_t> before = WorkerChildren();
        component.StartTask(parallel);
        if (whileConverting) {
            PumpMessagesUntil([&] { return converting.load(); });
            std::set<pid_t> workers = WorkerChildren();
            for (pid_t pid : before)
                workers.erase(pid);
            ASSERT_EQ(workers.size(), 1u) << "one worker converts the first task";
            whileConverting(*workers.begin());
        }
        WaitForAllDone();
    }
};

TEST_F(WorkerTest, TasksConvertInWorkersWithTheirProgressPicturesAndEnds)
{
    for (const char* name : {"a.avi", "b.avi"})
        AddTask(fixtures.VideoWithAudio(), name);
    component.SetPreviewBitmap(true);
    component.WorkerPictureWidth = 88;
    component.WorkerPictureHeight = 88;
    std::mutex lock;
    std::set<int> finalReports;
    int pictures = 0;
    int widest = 0;
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        std::lock_guard<std::mutex> guard(lock);
        if (info->FileIndex == kFinalReportFileIndex)
            finalReports.insert(info->TaskIndex);
    };
    component.OnPreviewBitmap = [&](ConvertComponent&, const PreviewInfo& info) {
        std::lock_guard<std::mutex> guard(lock);
        ++pictures;
        widest = std::max(widest, info.Bitmap->Width());
    };
    component.StartTask(2);
    WaitForAllDone();
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 3u);
    for (int task : {0, 1}) {
        EXPECT_TRUE(events[static_cast<std::size_t>(task)].Finished)
            << events[static_cast<std::size_t>(task)].ExceptionMsg;
        EXPECT_TRUE(finalReports.count(task)) << "the final report of task " << task;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(widest, 88) << "scaled into the box, keeping the shape";
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(folder.File("a.avi")));
    EXPECT_NEAR(probe.GetFileStreamInfo().Duration / 1e6, 2.0, 0.1);
}

// However the worker dies, its task fails with the cause and leaves no file, and the run goes on.
TEST_F(WorkerTest, AWorkerThatDiesFailsOnlyItsTaskAndLeavesNoOutput)
{
    struct Case
    {
        const char* How;
        const char* Fault; // the fault switch; empty: the test kills the worker
        const char* Cause;
    };
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer turns a segmentation fault into its report and an abort, the thread
    // sanitizer into its report and its own exit status.
    constexpr const char* kCrashSignal = "SIGABRT";
#elif defined(__SANITIZE_THREAD__)
    constexpr const char* kCrashSignal = "exit status 66";
#else
    constexpr const char* kCrashSignal = "SIGSEGV";
#endif
    for (const Case& death :
         {Case{"abort", "abort@10:doomed", "SIGABRT"},
          Case{"segmentation fault", "segv@10:doomed", kCrashSignal}, Case{"killed", "", "SIGKILL"}}) {
        SCOPED_TRACE(death.How);
        terminations.clear();
        std::optional<ScopedEnvironment> fault;
        if (*death.Fault)
            fault.emplace("VARNO_WORKER_FAULT", death.Fault);
        AddTask(Source("doomed.avi", *death.Fault ? 2.0 : 20.0), "doomed-out.avi", !*death.Fault);
        AddTask(fixtures.VideoWithAudio(), "next.avi");
        RunWith(
            1, *death.Fault ? std::function<void(pid_t)>{} : [](pid_t worker) { kill(worker, SIGKILL); });
        const auto events = Terminations();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_TRUE(events[0].Exception);
        EXPECT_EQ(events[0].ExceptionMsg.rfind(std::string(kWorkerDiedMessage) + " (" + death.Cause + ")", 0),
                  0u)
            << events[0].ExceptionMsg;
        EXPECT_FALSE(fs::exists(folder.File("doomed-out.avi"))) << "a failed job leaves no file";
        EXPECT_TRUE(events[1].Finished) << events[1].ExceptionMsg;
        component.ClearTasks();
    }
}

TEST_F(WorkerTest, AWorkerThatStopsMakingProgressIsEnded)
{
    const ScopedEnvironment fault("VARNO_WORKER_FAULT", "hang@5");
    component.WorkerTimeouts.Stall = std::chrono::milliseconds(1500);
    AddTask(fixtures.VideoWithAudio(), "stalled.avi");
    RunWith(1);
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].Exception);
    EXPECT_NE(events[0].ExceptionMsg.find("no picture and no packet for 1 s"), std::string::npos)
        << events[0].ExceptionMsg;
    EXPECT_FALSE(fs::exists(folder.File("stalled.avi")));
}

// Held, the worker uses no processor time at all; resumed, it converts to the end.
TEST_F(WorkerTest, PauseHoldsTheWorkerProcessAndResumeLetsItFinish)
{
    component.WorkerTimeouts.Stall = std::chrono::seconds(1); // a held worker is not a stalled one
    AddTask(Source("long.avi", 4.0), "held.avi", true);
    RunWith(1, [&](pid_t worker) {
        // On a busy machine the worker may wait for a processor a while before its time moves.
        const long running = ProcessorTicks(worker);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ProcessorTicks(worker) == running && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_GT(ProcessorTicks(worker), running) << "the measure sees a converting worker";
        component.Pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long held = ProcessorTicks(worker);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(ProcessorTicks(worker), held) << "the worker ran while paused";
        component.Resume();
    });
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].Finished) << events[0].ExceptionMsg;
}

// The run's priority is the worker's: its nice value, or the idle scheduling class.
TEST_F(WorkerTest, TheWorkerRunsAtTheRunsPriority)
{
    constexpr long kIdlePolicy = 5;
    struct Case
    {
        WorkerPriority Priority;
        long Nice;
        long Policy;
    };
    for (const Case& priority : {Case{WorkerPriority::Normal, 0, 0}, Case{WorkerPriority::Lowest, 10, 0},
                                 Case{WorkerPriority::Idle, 0, kIdlePolicy}}) {
        SCOPED_TRACE(static_cast<int>(priority.Priority));
        terminations.clear();
        component.ThreadPriority = priority.Priority;
        AddTask(Source("long.avi", 4.0), "priority.avi", true);
        RunWith(1, [&](pid_t worker) {
            EXPECT_EQ(StatField(worker, 19), priority.Nice);
            EXPECT_EQ(StatField(worker, 41), priority.Policy);
            component.Stop(false);
        });
        component.ClearTasks();
    }
}

// Also a paused one: it is let go to finish its file.
TEST_F(WorkerTest, StopLetsTheWorkerFinishAPlayableFile)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "converting");
        terminations.clear();
        fs::remove(folder.File("stopped.avi"));
        AddTask(Source("long.avi", 20.0), "stopped.avi", true);
        AddTask(fixtures.VideoWithAudio(), "never.avi");
        RunWith(1, [&](pid_t worker) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (paused) {
                component.Pause();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                EXPECT_EQ(getpgid(worker), worker) << "a process group of its own";
            }
            component.Stop(false);
        });
        const auto events = Terminations();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_FALSE(events[0].Finished);
        EXPECT_FALSE(events[0].Exception) << events[0].ExceptionMsg;
        MediaProbe probe;
        ASSERT_TRUE(probe.LoadFile(folder.File("stopped.avi")))
            << "the stopped file has its header and index";
        const double seconds = probe.GetFileStreamInfo().Duration / 1e6;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 20.0);
        EXPECT_FALSE(fs::exists(folder.File("never.avi")));
        component.ClearTasks();
    }
}

// A worker started ahead takes each next task; once the run is over none waits.
TEST_F(WorkerTest, SpareWorkersTakeTheNextTasksAndNoneOutlivesTheRun)
{
    component.KeepSpareWorker = true;
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        AddTask(fixtures.VideoWithAudio(), name);
    RunWith(1);
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t task = 0; task < 3; ++task)
        EXPECT_TRUE(events[task].Finished) << events[task].ExceptionMsg;
    EXPECT_TRUE(WorkerChildren().empty()) << "a spare worker waits after the run";
}

TEST_F(WorkerTest, AWorkerProgramThatCannotStartFailsEachTaskWithTheReason)
{
    component.WorkerProgram = folder.File("no-such-worker");
    AddTask(fixtures.VideoWithAudio(), "a.avi");
    RunWith(1);
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].Exception);
    EXPECT_NE(events[0].ExceptionMsg.find("no-such-worker"), std::string::npos) << events[0].ExceptionMsg;
}

} // namespace
} // namespace varno::test
