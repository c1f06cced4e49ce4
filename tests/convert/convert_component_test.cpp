#include "component_test_base.h"
#include "convert/convert_component.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "fixtures/media_fixtures.h"
#include "media/main_thread.h"
#include "support/temp_folder.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

namespace varno::test {
namespace {

class ConvertComponentTest : public ComponentTestBase
{
protected:
    // Adds a task converting the two-second clip to `name` (MPEG-4 video, MP2 audio in AVI).
    int AddClipTask(const std::string& name)
    {
        const int index = component.AddTask(fixtures.VideoWithAudio());
        EXPECT_GE(index, 0) << component.LastError();
        OutputOptions output;
        output.VideoCodec = "mpeg4";
        EXPECT_TRUE(component.SetOutputFile(index, folder.File(name), &output)) << component.LastError();
        return index;
    }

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
    component.SetProgressInterval(50);
    EXPECT_EQ(component.ProgressInterval(), 100);
    component.SetProgressInterval(250);
    EXPECT_EQ(component.ProgressInterval(), 250);
}

TEST_F(ConvertComponentTest, ThreeTasksOneAtATimeEndInOrderAndRefuseChangesUntilCleared)
{
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        AddClipTask(name);
    component.StartTask(1);
    try {
        component.AddTask(fixtures.VideoWithAudio());
        ADD_FAILURE() << "adding while working";
    } catch (const FFmpegException& refusal) {
        EXPECT_STREQ(refusal.what(), "Cannot AddTask while working.");
    }
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, 2, -1}));
    for (const TerminateInfo& info : Terminations()) {
        EXPECT_TRUE(info.Finished) << info.TaskIndex;
        EXPECT_FALSE(info.Exception) << info.ExceptionMsg;
    }
    EXPECT_THROW(component.AddTask(fixtures.VideoWithAudio()), FFmpegException)
        << "still working until cleared";
    component.ClearTasks();
    EXPECT_EQ(component.TaskCount(), 0);
    EXPECT_GE(component.AddTask(fixtures.VideoWithAudio()), 0);
    for (const char* name : {"a.avi", "b.avi", "c.avi"})
        EXPECT_GT(std::filesystem::file_size(folder.File(name)), 10000u) << name;
}

TEST_F(ConvertComponentTest, WithoutParallelCountEverythingRunsBeforeStartReturns)
{
    AddClipTask("one.avi");
    AddClipTask("two.avi");
    component.StartTask(0);
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, -1}));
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
        if (info->TaskIndex != 1 || info->Frame == 0 || secondRunning)
            return;
        secondRunning = true;
        while (!stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return secondRunning.load(); });
    stopping = true;
    component.Stop(true);
    WaitForAllDone();

    const auto events = Terminations();
    ASSERT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_TRUE(events[0].Finished);
    EXPECT_FALSE(events[1].Finished);
    EXPECT_FALSE(events[1].Exception);
    EXPECT_FALSE(events[2].Finished);
    EXPECT_FALSE(events[2].Exception);
    EXPECT_GT(std::filesystem::file_size(folder.File("second.avi")), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("third.avi")))
        << "an output that got no data is removed";
}

TEST_F(ConvertComponentTest, ATaskWithoutAnOpenOutputFailsAtStart)
{
    const int index = component.AddTask(fixtures.VideoWithAudio());
    ASSERT_GE(index, 0);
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
    AddClipTask("throws.avi");
    AddClipTask("after.avi");
    component.OnProgress = [](ConvertComponent&, ProgressInfo* info) {
        if (info->TaskIndex == 0)
            throw std::runtime_error("handler broke");
    };
    component.StartTask(1);
    WaitForAllDone();
    const auto events = Terminations();
    ASSERT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, -1}));
    EXPECT_TRUE(events[0].Exception);
    EXPECT_EQ(events[0].ExceptionMsg, "handler broke");
    EXPECT_FALSE(std::filesystem::exists(folder.File("throws.avi"))) << "a failed job leaves no file";
    EXPECT_TRUE(events[1].Finished);
    EXPECT_FALSE(events[1].Exception);
}

TEST_F(ConvertComponentTest, PauseAndResumeGiveTheSameOutputAsAnUninterruptedRun)
{
    AddClipTask("paused.avi");
    std::atomic<bool> progressed{false};
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        if (info->Frame > 5)
            progressed = true;
    };
    component.SetProgressInterval(100);
    component.StartTask(1);
    PumpMessagesUntil([&] { return progressed.load(); });
    component.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    component.Resume();
    WaitForAllDone();
    ASSERT_TRUE(Terminations().front().Finished);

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
        {
            std::lock_guard<std::mutex> lock(eventsLock);
            terminations.push_back(info);
        }
        if (info.TaskIndex == -1) {
            // As a window does when its run is over, on the main thread.
            CallInMainThread([&] {
                self.ClearTasks();
                countSeenByHandler = self.TaskCount();
            });
        }
    };
    component.StartTask(1);
    PumpMessagesUntil([&] { return converting.load(); });
    component.Pause();
    component.Stop(true);
    WaitForAllDone();

    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(component.TaskCount(), 0) << "cleared once the stop was over";
    EXPECT_GE(countSeenByHandler, 0);
}

TEST_F(ConvertComponentTest, ProgressReachesTheMainThreadThroughTheHandOff)
{
    component.TriggerEventInMainThread = true;
    AddClipTask("handed.avi");
    std::atomic<int> onMainThread{0};
    std::atomic<int> elsewhere{0};
    ProgressInfo last;
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        (IsMainThread() ? onMainThread : elsewhere)++;
        last = *info;
    };
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_GT(onMainThread.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0);
    EXPECT_EQ(last.FileIndex, -1);
    EXPECT_EQ(last.Frame, 50);
    EXPECT_NEAR(static_cast<double>(last.TotalDuration), 2e6, 1e5);
}

TEST_F(ConvertComponentTest, PreviewPicturesArriveAtMostEveryHundredMilliseconds)
{
    // Read at the pictures' own pace, the two seconds take two seconds.
    const int index = component.AddTask(fixtures.VideoWithAudio());
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    output.ExtOptions = "re";
    ASSERT_TRUE(component.SetOutputFile(index, folder.File("previewed.avi"), &output));
    std::vector<std::int64_t> times;
    std::vector<std::pair<int, int>> sizes;
    component.SetPreviewBitmap(true);
    component.OnPreviewBitmap = [&](ConvertComponent&, const PreviewInfo& info) {
        times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
        sizes.emplace_back(info.Bitmap->Width(), info.Bitmap->Height());
    };
    component.StartTask(0);
    ASSERT_GE(times.size(), 10u);
    EXPECT_LE(times.size(), 21u);
    for (std::size_t n = 1; n < times.size(); ++n)
        EXPECT_GT(times[n] - times[n - 1], 100000);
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
    std::filesystem::remove(source);
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, -1}));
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
    MediaProbe* probe = component.InputProbe(clip, 0);
    ASSERT_NE(probe, nullptr);
    EXPECT_NEAR(probe->GetFileStreamInfo().Duration / 1e6, 2.0, 0.1);
    OutputOptions output;
    output.VideoCodec = "mpeg4";
    ASSERT_TRUE(component.SetOutputFile(clip, folder.File("clip_out.avi"), &output)) << component.LastError();
    ASSERT_TRUE(component.SetOutputFile(tone, folder.File("tone_out.wav"))) << component.LastError();
    component.StartTask(1);
    WaitForAllDone();
    EXPECT_EQ(TerminatedIndexes(), (std::vector<int>{0, 1, -1}));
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
