// Starting a run: checked rows become tasks, and jobs that cannot run are reported while the others go on.
#include "fixtures/media_info.h"
#include "job_run_fixture.h"
#include "jobs/job_profile.h"
#include "media/main_thread.h"
#include "profiles/settings_keys.h"
#include "support/scoped_home.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Every test here uses profile code 0.
constexpr int kZuneMpeg4 = 0; // mp4, MPEG-4 video 320x240, AAC

TEST_F(JobRunTest, NothingCheckedSaysSoAndAddsNoTask)
{
    // The second argument false adds the row unchecked.
    AddJob(Source("clip.avi"), false);
    RunPlan plan = AddTasks(Options(kZuneMpeg4));
    EXPECT_TRUE(plan.NothingChecked);
    EXPECT_TRUE(plan.TaskRows.empty());
    EXPECT_EQ(component.TaskCount(), 0);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_EQ(prompter.prompts[0].Text, "Please select a file by clicking the check box!");
    EXPECT_EQ(prompter.prompts[0].Title, "Warning");
    EXPECT_EQ(prompter.prompts[0].Buttons, PromptButtons::Ok);
}

TEST_F(JobRunTest, CheckedRowsBecomeTasksInListOrderWithNamesUniqueInTheRun)
{
    StoreDefaultChoices(kZuneMpeg4);
    settings.WriteString(settings::FormatSection(kZuneMpeg4), "paraZoom", "pan");
    // A snapshot of the settings file, compared after the run to show that converting writes
    // nothing back.
    const std::string settingsBefore = ReadTextFile(settings.Path());
    AddJob(Source("a/clip.avi"));
    AddJob(Source("unchecked.avi"), false);
    AddJob(Source("b/clip.avi"));
    RunPlan plan = AddTasks(Options(kZuneMpeg4));

    // TaskRows holds the list rows that became tasks; row 1 is unchecked and skipped.
    EXPECT_EQ(plan.TaskRows, (std::vector<int>{0, 2}));
    // Both sources are named clip, so the second output gets a counter in its suffix to stay
    // unique within the run.
    const std::vector<std::string> outputs{outputFolder + "/clip_(new).mp4",
                                           outputFolder + "/clip_(new_1).mp4"};
    EXPECT_EQ(plan.OutputFiles, outputs);
    EXPECT_TRUE(plan.Failures.empty());
    EXPECT_EQ(records[0].DestFile, outputs[0]);
    EXPECT_EQ(records[2].DestFile, outputs[1]);
    EXPECT_EQ(records[0].Zoom, "pan") << "every job takes the profile's zoom";
    EXPECT_EQ(records[1].DestFile, "") << "unchecked rows are left alone";
    EXPECT_EQ(component.TaskCount(), 2);

    RunAndWait();
    // Three terminate events: one for each of the two tasks and one for the run itself.
    ASSERT_EQ(Ends().size(), 3u);
    EXPECT_TRUE(Ends()[0].Finished && Ends()[1].Finished) << Ends()[0].ExceptionMsg << Ends()[1].ExceptionMsg;
    for (const std::string& output : outputs)
        EXPECT_EQ(Track(output, "Video")["Width"], "320") << output;
    EXPECT_TRUE(prompter.prompts.empty());
    EXPECT_EQ(ReadTextFile(settings.Path()), settingsBefore) << "a run writes no setting";
}

TEST_F(JobRunTest, ASourceDeletedAfterItWasAddedIsReportedAndTheNextJobRuns)
{
    StoreDefaultChoices(kZuneMpeg4);
    const std::string gone = Source("gone.avi");
    AddJob(gone);
    AddJob(Source("kept.avi"));
    // The source is removed after it was added, so the problem is found only when tasks are made.
    fs::remove(gone);
    RunPlan plan = AddTasks(Options(kZuneMpeg4));

    ASSERT_EQ(plan.Failures.size(), 1u);
    EXPECT_EQ(plan.Failures[0].Row, 0);
    EXPECT_EQ(plan.Failures[0].Message, gone + ": No such file or directory");
    // The failed row is reported and left out, while row 1 still becomes a task.
    EXPECT_EQ(plan.TaskRows, std::vector<int>{1});
    RunAndWait();
    ASSERT_FALSE(Ends().empty());
    EXPECT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg;
    EXPECT_EQ(Track(plan.OutputFiles[0], "General")["Format"], "MPEG-4");
}

TEST_F(JobRunTest, AnOutputFolderThatCannotBeCreatedFallsBackToTheDefaultFolderOnce)
{
    // The home folder is moved into the temporary folder so that the default output folder is
    // created there.
    const ScopedHome home(folder.File("home"));
    StoreDefaultChoices(kZuneMpeg4);
    WriteTextFile(folder.File("afile"), "x");
    // A folder under a plain file cannot be created, which forces the fallback.
    settings.WriteString(settings::kSection, settings::kOutputDir, folder.File("afile/out"));
    AddJob(Source("one.avi"));
    AddJob(Source("two.avi"));
    RunPlan plan = AddTasks(Options(kZuneMpeg4));

    const std::string fallback = folder.File("home") + "/videoconverter";
    // Two jobs but a single prompt, so the fallback is chosen once per run, not once per job.
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Cannot create output directory:" + folder.File("afile/out") +
                                       ".It will create default directory " + fallback + "!"});
    EXPECT_EQ(plan.OutputFiles,
              (std::vector<std::string>{fallback + "/one_(new).mp4", fallback + "/two_(new).mp4"}));
    // The fallback folder is written back as the stored output folder.
    EXPECT_EQ(settings.ReadString(settings::kSection, settings::kOutputDir, ""), fallback);
}

TEST_F(JobRunTest, TheTrimmedPartIsConverted)
{
    StoreDefaultChoices(kZuneMpeg4);
    JobRecord& record = AddJob(Source("long.avi", 3.0));
    // Trim values are microseconds: a start and length of 1,000,000 each cut the second second out
    // of a three-second source, hence an output of about 1.0 s.
    record.TrimStart = 1'000'000;
    record.TrimLength = 1'000'000;
    RunPlan plan = AddTasks(Options(kZuneMpeg4));
    ASSERT_EQ(plan.OutputFiles.size(), 1u);
    RunAndWait();
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg;
    EXPECT_NEAR(Seconds(Track(plan.OutputFiles[0], "Video")["Duration"]), 1.0, 0.1);
}

TEST_F(JobRunTest, OnlyJobsThatChangeTheirPicturesPassThroughTheHook)
{
    StoreDefaultChoices(kZuneMpeg4);
    AddJob(Source("plain.avi"));
    AddJob(Source("marked.avi")).Edits.Text.Text = "Varno";
    std::vector<int> hookedTasks;
    component.OnCustomHook = [&](ConvertComponent&, HookInfo* info) {
        // The hook is called repeatedly for one task, so consecutive calls are collapsed to record
        // each task index once.
        if (hookedTasks.empty() || hookedTasks.back() != info->TaskIndex)
            hookedTasks.push_back(info->TaskIndex);
    };
    std::vector<JobRow> rows = Rows();
    AddRunTasks(component, rows, Options(kZuneMpeg4), settings, prompter);
    RunAndWait();
    EXPECT_EQ(hookedTasks, std::vector<int>{1});
}

TEST_F(JobRunTest, AProfileWithoutASectionConvertsWithTheBuildersDefaults)
{
    const std::string settingsBefore = ReadTextFile(settings.Path());
    AddJob(Source("clip.avi"));
    // Code 9999 has no section in the settings, so the profile relies on defaults.
    RunOptions options = Options(9999);
    EXPECT_FALSE(options.Profile.HasSection);
    RunPlan plan = AddTasks(options);
    ASSERT_EQ(plan.OutputFiles, std::vector<std::string>{outputFolder + "/clip_(new).mp4"});
    RunAndWait();
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg;
    // No stored video encoder: an audio-only job with AAC at 128 kbit/s, 44.1 kHz stereo.
    EXPECT_TRUE(Track(plan.OutputFiles[0], "Video").empty());
    TrackInfo audio = Track(plan.OutputFiles[0], "Audio");
    EXPECT_EQ(audio["Format"], "AAC");
    EXPECT_EQ(audio["SamplingRate"], "44100");
    EXPECT_EQ(audio["Channels"], "2");
    EXPECT_EQ(ReadTextFile(settings.Path()), settingsBefore);
}

TEST_F(JobRunTest, StoredPrioritySetsTheWorkerThreadPriority)
{
    const std::pair<const char*, WorkerPriority> cases[] = {
        {"0", WorkerPriority::Idle},   {"1", WorkerPriority::Normal}, {"2", WorkerPriority::Lower},
        {"3", WorkerPriority::Lowest}, {"7", WorkerPriority::Lowest}, {"abc", WorkerPriority::Normal},
    };
    // Each case builds on the one before; "abc" comes after "7", so getting Normal shows that an
    // unreadable value resets the priority instead of keeping Lowest.
    component.ThreadPriority = WorkerPriority::Lower;
    for (const auto& [stored, expected] : cases) {
        settings.WriteString(settings::kSection, "Priority", stored);
        ApplyStoredPriority(component, settings);
        EXPECT_EQ(component.ThreadPriority, expected) << stored;
    }
}

TEST_F(JobRunTest, StoredParallelJobsSetHowManyTasksConvertAtOnce)
{
    // hardware_concurrency may return 0, so at least one core is assumed.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // Only a whole number is taken: "2.5", "", "abc" and negatives give 1, while "0" means one
    // task per core.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 1}, {"1", 1}, {"2", 2}, {"0", cores}, {"-3", 1}, {"abc", 1}, {"2.5", 1}, {"", 1},
    };
    for (const auto& [stored, expected] : cases) {
        // The null case comes first, before any value is written, so it reads a missing key.
        if (stored)
            settings.WriteString(settings::kSection, settings::kParallelJobs, stored);
        EXPECT_EQ(StoredParallelTasks(settings), expected) << (stored ? stored : "absent");
    }
}

// Several tasks at once: each task's final report comes before its own end, every task ends once, and
// the run's last event comes after all of them.
TEST_F(JobRunTest, TasksConvertingAtOnceReportEachJobAndEndTheRunLast)
{
    settings.WriteString(settings::kSection, settings::kParallelJobs, "2");
    StoreDefaultChoices(kZuneMpeg4);
    // Different lengths (1.2, 0.6 and 0.8 s) with two tasks at once make the tasks end in an order
    // other than list order.
    AddJob(Source("a/clip.avi", 1.2));
    AddJob(Source("b/clip.avi", 0.6));
    AddJob(Source("third.avi", 0.8));
    RunPlan plan = AddTasks(Options(kZuneMpeg4));
    ASSERT_EQ(plan.OutputFiles.size(), 3u);

    std::vector<std::string> events;
    component.OnProgress = [&](ConvertComponent&, ProgressInfo* info) {
        // kFinalReportFileIndex marks a task's last progress report.
        if (info->FileIndex == kFinalReportFileIndex)
            events.push_back("done " + std::to_string(info->TaskIndex));
    };
    component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
        // This replaces the fixture's terminate handler, so it records into ends itself, which is
        // where Ends() reads from.
        CallInMainThread([&] {
            ends.push_back(info);
            events.push_back("end " + std::to_string(info.TaskIndex));
        });
    };
    RunAndWait();

    // Four ends: three tasks plus the run's own event with task index -1.
    ASSERT_EQ(Ends().size(), 4u);
    EXPECT_EQ(events.back(), "end -1");
    for (int task = 0; task < 3; ++task) {
        const auto done = std::find(events.begin(), events.end(), "done " + std::to_string(task));
        const auto end = std::find(events.begin(), events.end(), "end " + std::to_string(task));
        EXPECT_LT(done, end) << task << " its last report before its end";
        EXPECT_EQ(std::count(events.begin(), events.end(), "end " + std::to_string(task)), 1) << task;
    }
    for (const TerminateInfo& end : Ends())
        EXPECT_TRUE(end.Finished && !end.Exception) << end.TaskIndex << " " << end.ExceptionMsg;
    // Each output's length matches its own source, which shows that no task converted another
    // task's file while running in parallel.
    const double seconds[] = {1.2, 0.6, 0.8};
    for (std::size_t task = 0; task < 3; ++task)
        EXPECT_NEAR(Seconds(Track(plan.OutputFiles[task], "Video")["Duration"]), seconds[task], 0.1)
            << plan.OutputFiles[task];
}

} // namespace
} // namespace varno::test
