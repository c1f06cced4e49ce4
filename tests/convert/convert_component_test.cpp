/*
 * Runs the conversion component's task list end to end on fixture clips. Tasks are added, given
 * outputs and started with a count of how many run at once; with 0, every task runs in the calling
 * thread before StartTask returns. Each task ends with a terminate event, and a last event
 * carrying kAllTasksDone closes the run. Tests replace the progress, terminate, preview and hook
 * handlers to check end order, stops, pauses, failing handlers and inputs, and hand-off to the
 * main thread. A stepping clock fixes when reports and previews fall due.
 */
#include "component_test_base.h"
#include "convert/convert_component.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "fixtures/media_fixtures.h"
#include "media/logger.h"
#include "media/main_thread.h"
#include "support/temp_folder.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <utility>

namespace varno::test {
namespace {

// Adds a helper that builds the standard clip task and one that reads back the order of ends.
class ConvertComponentTest : public ComponentTestBase
{
protected:
    // Adds a task converting the two-second clip to `name` (MPEG-4 video, MP2 audio in AVI); read at
    // the pictures' own pace, it takes two seconds.
    int AddClipTask(const std::string& name, bool atOwnPace = false)
    {
        // AddTask returns a negative index on failure, with LastError giving the reason. EXPECT
        // rather than ASSERT lets the helper return from the failure too.
        const int index = component.AddTask(fixtures.VideoWithAudio());
        EXPECT_GE(index, 0) << component.LastError();
        OutputOptions output;
        output.VideoCodec = "mpeg4";
        if (atOwnPace)
            output.ExtOptions = "re";
        EXPECT_TRUE(component.SetOutputFile(index, folder.File(name), &output)) << component.LastError();
        return index;
    }

    // The task index of every end in arrival order, where kAllTasksDone marks the end of the run.
    std::vector<int> TerminatedIndexes()
    {
        std::vector<int> indexes;
        for (const TerminateInfo& info : Terminations())
            indexes.push_back(info.TaskIndex);
        return indexes;
    }
};

TEST_F(ConvertComponentTest, ProgressIntervalHasAFloorOfOneHundredMilliseconds)
{
    // Values under 100 are raised to 100, while 250 is kept as given.
    component.SetProgressInterval(50);
    EXPECT_EQ(component.ProgressInterval(), 100);
    component.SetProgressInterval(250);
    EXPECT_EQ(component.ProgressInterval(), 250);
}

TEST_F(ConvertComponentTest, ThreeTasksOneAtATimeEndInOrderAndRefuseChangesUntilCleared)
{
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        AddClipTask(name);
    // With one task at a time, an add during the run throws FFmpegException with this message
    // rather than returning a negative index.
    component.StartTask(1);
    try {
        component.AddTask(fixtures.VideoWithAudio());
        ADD_FAILURE() << "adding while working";
    } catch (const FFmpegException& refusal) {
        EXPECT_STREQ(refusal.what(), "Cannot AddTask while working.");
    }
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, 2, kAllTasksDone}));
    for (const TerminateInfo& info : Terminations()) {
        EXPECT_TRUE(info.Finished) << info.TaskIndex;
        EXPECT_FALSE(info.Exception) << info.ExceptionMsg;
    }
    // Even after the all-done event, adds are refused until ClearTasks, which leaves 0 tasks.
    EXPECT_THROW(component.AddTask(fixtures.VideoWithAudio()), FFmpegException)
        << "still working until cleared";
    component.ClearTasks();
    EXPECT_EQ(component.TaskCount(), 0);
    EXPECT_GE(component.AddTask(fixtures.VideoWithAudio()), 0);
    // Each output above 10000 bytes shows real converted data, not just a file header.
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        EXPECT_GT(std::filesystem::file_size(folder.File(name)), 10000u) << name;
}

TEST_F(ConvertComponentTest, WithoutParallelCountEverythingRunsBeforeStartReturns)
{
    AddClipTask("one.avi");
    AddClipTask("two.avi");
    // Started with 0, the tasks run in this thread, so all their ends are already recorded without
    // waiting.
    component.StartTask(0);
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}));
}

TEST_F(ConvertComponentTest, WithoutParallelCountAStopFromAnEndHandlerEndsTheRestUnstarted)
{
    for (const char* name : {"done.avi", "skipped.avi", "skipped_too.avi"})
        AddClipTask(name);
    // Replaces the base's locked recorder; the lock is not needed because every event comes on
    // this thread. Stopping from the first end still gives tasks 1 and 2 their ends with Finished
    // false, and no file for skipped.avi.
    component.OnTerminate = [&](ConvertComponent& self, const TerminateInfo& info) {
        terminations.push_back(info);
        self.Stop(true); // the tasks run in this very thread: the stop cannot wait for them
    };
    component.StartTask(0);
    const auto events = Terminations();
    ASSERT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, 2, kAllTasksDone}));
    EXPECT_TRUE(events[0].Finished);
    EXPECT_FALSE(events[1].Finished);
    EXPECT_FALSE(events[2].Finished);
    EXPECT_FALSE(std::filesystem::exists(folder.File("skipped.avi")));
}

TEST_F(ConvertComponentTest, StopDuringTheSecondTaskEndsItAndReportsTheThirdAsNotStarted)
{
    for (const char* name : {"first.avi", "second.avi", "third.avi"})
        AddClipTask(name);
    std::atomic<bool> secondRunning{false};
    std::atomic<bool> stopping{false};
    component.SetProgressInterval(100);
    // The second task holds still in its first report until the stop is under way.
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        // Only task 1, only a report past frame 0, and only once: that single report blocks task
        // 1's thread until the stop has begun.
        if (info->TaskIndex != 1 || info->Frame == 0 || secondRunning)
            return;
        secondRunning = true;
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    component.StartTask(1);
    // PumpMessagesUntil keeps main-thread messages flowing while task 1 comes to its hold.
    PumpMessagesUntil([&] { return secondRunning.load(); });
    // The hold is released before the waiting stop. The other order would leave Stop(true) waiting
    // on a task thread stuck in the handler.
    stopping = true;
    component.Stop(true);
    WaitForAllDone();

    const auto events = Terminations();
    ASSERT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, 2, kAllTasksDone}));
    EXPECT_TRUE(events[0].Finished);
    EXPECT_FALSE(events[1].Finished);
    EXPECT_FALSE(events[1].Exception);
    EXPECT_FALSE(events[2].Finished);
    EXPECT_FALSE(events[2].Exception);
    // The interrupted task keeps the data it had written, while the third task never started and
    // leaves nothing.
    EXPECT_GT(std::filesystem::file_size(folder.File("second.avi")), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("third.avi")))
        << "an output that got no data is removed";
}

TEST_F(ConvertComponentTest, ATaskWithoutAnOpenOutputFailsAtStart)
{
    const int index = component.AddTask(fixtures.VideoWithAudio());
    ASSERT_GE(index, 0);
    // The bad output path is refused at once and named in LastError, but the task stays in the
    // list. It fails only at start, so there are two events: its end with the exception, then the
    // all-done event.
    EXPECT_FALSE(component.SetOutputFile(index, "/proc/no/such/folder/out.avi"));
    EXPECT_NE(component.LastError().find("out.avi"), std::string::npos) << component.LastError();
    component.StartTask(0);
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].Exception);
    EXPECT_EQ(events[0].ExceptionMsg, "At least one output file must be specified");
}

TEST_F(ConvertComponentTest, AHandlerThatThrowsFailsOnlyItsTaskAndTheNextStarts)
{
    // Runs twice, first with handlers on the task's thread and then on the main thread. Clearing
    // the events before and the tasks after means each round uses indexes 0 and 1 again.
    for (const bool onMainThread : {false, true}) {
        SCOPED_TRACE(onMainThread ? "handlers on the main thread" : "handlers on the task's thread");
        terminations.clear();
        component.TriggerEventInMainThread = onMainThread;
        // The failing task converts at its own pace, so that it still runs when the main thread's handler
        // fails.
        AddClipTask("throws.avi", true);
        AddClipTask("after.avi");
        // A throw from task 0's progress handler fails that task with the handler's message and
        // removes its output. Task 1 still runs to its end.
        component.OnProgress = [](ConvertComponent&, ProgressInfo* info) {
            if (info->TaskIndex == 0)
                throw std::runtime_error("handler broke");
        };
        component.StartTask(1);
        WaitForAllDone();
        const auto events = Terminations();
        ASSERT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}));
        EXPECT_TRUE(events[0].Exception);
        EXPECT_EQ(events[0].ExceptionMsg, "handler broke");
        EXPECT_FALSE(std::filesystem::exists(folder.File("throws.avi"))) << "a failed job leaves no file";
        EXPECT_TRUE(events[1].Finished);
        EXPECT_FALSE(events[1].Exception);
        component.ClearTasks();
    }
}

TEST_F(ConvertComponentTest, APausedTaskWritesAndReportsNothingAndResumesToTheSameOutput)
{
    AddClipTask("paused.avi");
    std::atomic<int> reports{0};
    std::atomic<bool> paused{false};
    std::atomic<bool> reportedItsEnd{false};
    component.Now = SteppingClock(1000000); // a report after every packet
    component.OnProgress = [&](ConvertComponent& self, ProgressInfo* info) {
        ++reports;
        reportedItsEnd = reportedItsEnd || info->FileIndex == kFinalReportFileIndex;
        // Pauses from the first report past frame 5; exchange makes sure Pause is called only
        // once.
        if (info->Frame > 5 && !paused.exchange(true))
            self.Pause();
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return paused.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // to the next safe point
    // The file size and report count are read once the task has paused. Half a second later both
    // must be unchanged, with no final report seen.
    const auto sizeWhenHeld = std::filesystem::file_size(folder.File("paused.avi"));
    const int reportsWhenHeld = reports;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(std::filesystem::file_size(folder.File("paused.avi")), sizeWhenHeld) << "written while paused";
    EXPECT_EQ(reports.load(), reportsWhenHeld) << "reported while paused";
    EXPECT_FALSE(reportedItsEnd.load()) << "the task ran to its end while paused";
    component.Resume();
    WaitForAllDone();
    ASSERT_TRUE(Terminations().front().Finished);

    // A second component converts the same clip without a pause, in this thread. Sizes within 2048
    // bytes show the pause neither lost nor repeated output.
    ConvertComponent plain;
    plain.TriggerEventInMainThread = false;
    const int index = plain.AddTask(fixtures.VideoWithAudio());
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    ASSERT_TRUE(plain.SetOutputFile(index, folder.File("plain.avi"), &output));
    plain.StartTask(0);
    auto sizeOf = [&](const char* name) {
        return std::filesystem::file_size(folder.File(name));
    };
    EXPECT_NEAR(static_cast<double>(sizeOf("paused.avi")), static_cast<double>(sizeOf("plain.avi")), 2048);
}

TEST_F(ConvertComponentTest, AnAllDoneHandlerMayClearTheTasksWhileAStopWaits)
{
    // Handlers run on the main thread, here the thread that calls Stop(true) below. The waiting
    // stop must still deliver every end, including one whose handler clears the list.
    component.TriggerEventInMainThread = true;
    for (const char* name : {"first.avi", "second.avi"})
        AddClipTask(name);
    std::atomic<bool> converting{false};
    component.SetProgressInterval(100);
    component.OnProgress = [&](ConvertComponent&, ProgressInfo*) {
        converting = true;
    };
    int countSeenByHandler = -1;
    component.OnTerminate = [&](ConvertComponent& self, const TerminateInfo& info) {
        terminations.push_back(info);
        if (info.TaskIndex == kAllTasksDone) {
            self.ClearTasks();
            countSeenByHandler = self.TaskCount();
        }
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return converting.load(); });
    // The run is paused when the waiting stop comes, and every end must still arrive.
    component.Pause();
    component.Stop(true);

    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}))
        << "a waiting stop delivers every end";
    // ClearTasks inside the all-done handler takes effect at once: the handler already sees 0
    // tasks.
    EXPECT_EQ(countSeenByHandler, 0);
    EXPECT_EQ(component.TaskCount(), 0);
    EXPECT_GE(component.AddTask(fixtures.VideoWithAudio()), 0) << "idle again";
}

TEST_F(ConvertComponentTest, AStopThatWaitsMayBeCalledFromAProgressHandler)
{
    component.TriggerEventInMainThread = true;
    // The first task converts at its own pace so it is still running at its first report. The stop
    // called from that report returns only after both ends and the all-done event were delivered.
    AddClipTask("stopped.avi", true);
    AddClipTask("never.avi");
    component.Now = SteppingClock(1000000);
    bool stopped = false;
    std::vector<int> endsWhenTheStopReturned;
    component.OnProgress = [&](ConvertComponent& self, ProgressInfo*) {
        // std::exchange returns the old value, so only the very first report calls Stop.
        if (std::exchange(stopped, true))
            return;
        self.Stop(true);
        endsWhenTheStopReturned = TerminatedIndexes();
    };
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_EQ(endsWhenTheStopReturned, (std::vector<int>{0, 1, kAllTasksDone}));
    const auto events = Terminations();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[0].Finished);
    EXPECT_FALSE(events[1].Finished);
    EXPECT_FALSE(events[1].Exception);
}

TEST_F(ConvertComponentTest, TwoTasksAtOnceReportBeforeTheirEndsAndTheAllDoneEventComesLast)
{
    component.TriggerEventInMainThread = true;
    AddClipTask("left.avi");
    AddClipTask("right.avi");
    // Every clock reading is 200 ms after the last.
    component.Now = SteppingClock(200000);
    // Recorded in place of a file index to mark an end among the reports.
    constexpr int kEnd = 100;
    std::vector<std::pair<int, int>> events; // task, file index of a report or kEnd
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        events.emplace_back(info->TaskIndex, info->FileIndex);
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        events.emplace_back(info.TaskIndex, kEnd);
        terminations.push_back(info);
    };
    component.StartTask(2);
    WaitForAllDone();

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(kAllTasksDone, kEnd));
    // For each task, the last event must be its end and the one before it the final report, even
    // with the two tasks' events interleaved.
    for (const int task : {0, 1}) {
        std::vector<int> ofTask;
        for (const auto& [index, what] : events) {
            if (index == task)
                ofTask.push_back(what);
        }
        ASSERT_GE(ofTask.size(), 2u) << task;
        EXPECT_EQ(ofTask.back(), kEnd) << task;
        EXPECT_EQ(ofTask[ofTask.size() - 2], kFinalReportFileIndex)
            << "the final report just before the end of " << task;
    }
    for (const TerminateInfo& info : Terminations())
        EXPECT_TRUE(info.Finished) << info.TaskIndex << ": " << info.ExceptionMsg;
}

// A floating window of the test's own: counts its pictures and notes a call off the main thread; the
// user closes it after `openFor` pictures.
class CountingPreviewWindow : public PreviewWindow
{
public:
    // The counters are references to the test's own variables, so they survive each window the
    // component creates and destroys.
    CountingPreviewWindow(int& shown, bool& offMainThread, int openFor = 1000)
        : shown_(shown), offMainThread_(offMainThread), openFor_(openFor)
    {
    }
    // Destroying the window off the main thread is flagged too.
    ~CountingPreviewWindow() override { offMainThread_ = offMainThread_ || !IsMainThread(); }
    bool ShowFrame(const Bitmap&, int, std::int64_t) override
    {
        offMainThread_ = offMainThread_ || !IsMainThread();
        ++shown_;
        // Returning false acts as the user closing the window. With openFor 3, the first two
        // pictures return true and the third false, after which no picture and no new window
        // follows.
        return shown_ < openFor_;
    }

private:
    int& shown_;
    bool& offMainThread_;
    int openFor_;
};

TEST_F(ConvertComponentTest, ThePreviewKindsMayBeToggledAnyNumberOfTimesDuringARun)
{
    component.TriggerEventInMainThread = true;
    AddClipTask("toggled.avi");
    component.Now = SteppingClock(50000); // every picture is due for a preview
    int inWindow = 0;
    int asBitmap = 0;
    bool offMainThread = false;
    component.PreviewWindows = [&] {
        return std::make_unique<CountingPreviewWindow>(inWindow, offMainThread);
    };
    component.OnPreviewBitmap = [&](ConvertComponent&, const PreviewInfo&) {
        offMainThread = offMainThread || !IsMainThread();
        ++asBitmap;
    };
    // Loops until the all-done event, starting the task in round 1 so round 0 sets the previews
    // first. The window preview alternates each round and bitmaps are on every third round: for
    // rounds 0 to 5, the window goes on, off, on, off, on, off and bitmaps go on, off, off, on,
    // off, off.
    for (int round = 0; Terminations().empty() || Terminations().back().TaskIndex != kAllTasksDone; ++round) {
        if (round == 1)
            component.StartTask(1);
        component.SetPreview(round % 2 == 0);
        component.SetPreviewBitmap(round % 3 == 0);
        PumpMessages();
    }
    EXPECT_TRUE(Terminations().front().Finished);
    EXPECT_GT(inWindow + asBitmap, 0);
    // Both the window calls and the bitmap handler must have run on the main thread.
    EXPECT_FALSE(offMainThread) << "the previews are driven from the main thread";
}

TEST_F(ConvertComponentTest, ClosingThePreviewWindowEndsItsPicturesAndTheConversionGoesOn)
{
    component.TriggerEventInMainThread = true;
    AddClipTask("closed.avi");
    component.Now = SteppingClock(50000);
    int shown = 0;
    int windows = 0;
    bool offMainThread = false;
    component.PreviewWindows = [&] {
        ++windows;
        return std::make_unique<CountingPreviewWindow>(shown, offMainThread, 3);
    };
    component.SetPreview(true);
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_TRUE(Terminations().front().Finished);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(offMainThread);
}

TEST_F(ConvertComponentTest, ALogHandlerSetDuringAConversionWhileTheMainThreadProbesFiles)
{
    Logger& logger = LoggerInstance();
    const LogLevel level = logger.Level();
    logger.SetLogLevel(LogLevel::Verbose); // the libraries also log while they hold the codec lock
    AddClipTask("logged.avi");
    AddClipTask("logged_too.avi");
    component.StartTask(1);
    int lines = 0;
    bool offMainThread = false;
    // The log handler is set only after the run has begun, and every line it counts must reach it
    // on the main thread.
    logger.SetOnLog([&](const void*, std::uint32_t, LogLevel, const std::string&) {
        offMainThread = offMainThread || !IsMainThread();
        ++lines;
    });
    int probes = 0;
    // The main thread keeps opening the fixture with a probe while conversions run, pumping
    // messages after each so handed-off events and log lines get delivered.
    while (Terminations().empty() || Terminations().back().TaskIndex != kAllTasksDone) {
        MediaProbe probe;
        EXPECT_TRUE(probe.LoadFile(fixtures.VideoWithAudio()));
        ++probes;
        PumpMessages();
    }
    // Restores the handler and level: the handler captures locals of this test, and later tests
    // expect the old level.
    logger.SetOnLog({});
    logger.SetLogLevel(level);
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}));
    EXPECT_GT(probes, 0);
    EXPECT_GT(lines, 0);
    EXPECT_FALSE(offMainThread);
}

TEST_F(ConvertComponentTest, ProgressReachesTheMainThreadThroughTheHandOff)
{
    component.TriggerEventInMainThread = true;
    AddClipTask("handed.avi");
    std::atomic<int> onMainThread{0};
    std::atomic<int> elsewhere{0};
    // A copy of the latest report, taken inside the handler.
    ProgressInfo last;
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        (IsMainThread() ? onMainThread : elsewhere)++;
        last = *info;
    };
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_GT(onMainThread.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
    // The last report is the final one: 50 frames for the two-second clip, and a total of about
    // 2e6 µs, within 0.1 s.
    EXPECT_EQ(last.FileIndex, kFinalReportFileIndex);
    EXPECT_EQ(last.Frame, 50);
    EXPECT_NEAR(static_cast<double>(last.TotalDuration), 2e6, 1e5);
}

TEST_F(ConvertComponentTest, PreviewPicturesArriveAtMostEveryHundredMillisecondsOfTheClock)
{
    AddClipTask("previewed.avi");
    // Every reading is 10 ms after the last, so a picture falls due about every tenth reading.
    component.Now = SteppingClock(10000);
    std::vector<std::int64_t> times;
    std::vector<int> frames;
    std::vector<std::pair<int, int>> sizes;
    component.SetPreviewBitmap(true);
    // Run in this thread, the handler follows the reading of the clock that let its picture through.
    component.OnPreviewBitmap = [&](ConvertComponent&, const PreviewInfo& info) {
        times.push_back(clockTime);
        frames.push_back(info.FrameNumber);
        sizes.emplace_back(info.Bitmap->Width(), info.Bitmap->Height());
    };
    component.StartTask(0);
    ASSERT_GE(times.size(), 5u);
    for (std::size_t n = 1; n < times.size(); ++n) {
        // Gaps must exceed the 100000 µs interval yet stay under 200000 µs. With 10 ms steps, a
        // gap of 200 ms or more would mean a due picture was skipped.
        EXPECT_GT(times[n] - times[n - 1], 100000) << n;
        EXPECT_LT(times[n] - times[n - 1], 200000) << "a due picture was left out, " << n;
        EXPECT_GT(frames[n], frames[n - 1]);
    }
    // The first preview bitmap is 176 × 144.
    EXPECT_EQ(sizes.front(), std::make_pair(176, 144));
}

TEST_F(ConvertComponentTest, AnInputRemovedBeforeTheStartStillEndsWithAnEvent)
{
    const std::string source = folder.File("vanishing.avi");
    std::filesystem::copy_file(fixtures.VideoWithAudio(), source);
    const int index = component.AddTask(source);
    ASSERT_GE(index, 0);
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    ASSERT_TRUE(component.SetOutputFile(index, folder.File("from_vanished.avi"), &output));
    AddClipTask("next.avi");
    // The input is deleted after it was added and given an output. The failure shows only at
    // start, as an exception naming the missing file, and the next task still converts.
    std::filesystem::remove(source);
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}));
    EXPECT_TRUE(Terminations()[0].Exception);
    EXPECT_NE(Terminations()[0].ExceptionMsg.find("No such file or directory"), std::string::npos)
        << Terminations()[0].ExceptionMsg;
    EXPECT_TRUE(Terminations()[1].Finished);
}

TEST_F(ConvertComponentTest, TasksSetUpInAnyOrderDescribeTheirInputAndConvert)
{
    const int clip = component.AddTask(fixtures.VideoWithAudio());
    const int tone = component.AddTask(fixtures.AudioOnly());
    ASSERT_GE(clip, 0);
    ASSERT_GE(tone, 0);
    // InputProbe describes the task's first input before any start; its duration is in µs, about 2
    // s.
    MediaProbe* probe = component.InputProbe(clip, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_NEAR(probe->GetFileStreamInfo().Duration / 1e6, 2.0, 0.1);
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    ASSERT_TRUE(component.SetOutputFile(clip, folder.File("clip_out.avi"), &output)) << component.LastError();
    // The audio-only task gets no output options.
    ASSERT_TRUE(component.SetOutputFile(tone, folder.File("tone_out.wav"))) << component.LastError();
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, kAllTasksDone}));
    for (const TerminateInfo& info : Terminations())
        EXPECT_TRUE(info.Finished) << info.TaskIndex << ": " << info.ExceptionMsg;
    EXPECT_GT(std::filesystem::file_size(folder.File("clip_out.avi")), 10000u);
    EXPECT_GT(std::filesystem::file_size(folder.File("tone_out.wav")), 10000u);
}

TEST_F(ConvertComponentTest, TheHookRunsOnTheWorkerUntilItAsksToStop)
{
    const int index = component.AddTask(fixtures.VideoWithAudio());
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    // CustomHook makes the component call OnCustomHook with each picture on the worker.
    // FrameNumber counts from 1, and setting StopHook on the third call ends the calls while the
    // conversion still finishes.
    output.CustomHook = true;
    ASSERT_TRUE(component.SetOutputFile(index, folder.File("hooked.avi"), &output));
    int calls = 0;
    bool onWorker = true;
    component.OnCustomHook = [&](ConvertComponent&, HookInfo* info) {
        ++calls;
        onWorker = onWorker && !IsMainThread();
        EXPECT_EQ(info->FrameNumber, calls);
        EXPECT_EQ(std::make_pair(info->Bitmap->Width(), info->Bitmap->Height()), std::make_pair(176, 144));
        info->StopHook = calls == 3;
    };
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_TRUE(Terminations().front().Finished);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(onWorker);
}

} // namespace
} // namespace varno::test
