// Runs of the main window with bad input: each job that cannot be converted is named once at the end of
// the run, the others convert, and nothing half-made is left behind; also with several jobs at once.
#include "fixtures/media_fixtures.h"
#include "fixtures/media_info.h"
#include "fixtures/media_writer.h"
#include "main_window_fixture.h"
#include "support/scoped_home.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_list.h"
#include "ui/main_window/run_control.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

namespace varno::test {
namespace {

// Fixture for runs that meet bad input. Its helpers write settings that point the output at the
// test folder's "out", reach a row's job record, run the checked jobs to their end, and copy
// fixture media under new names.
class RunFailuresTest : public MainWindowTest
{
protected:
    // Media libraries are loaded before any test body adds or converts a file.
    void SetUp() override { LoadMediaLibraries(); }

    // Every settings file starts with a [settings] section whose OutPutDir is "out" under the test
    // folder. The caller's lines follow verbatim, so they land in [settings] unless they open a
    // section of their own, as "[formatInfo1]" does in the encoder test.
    void WriteSettings(const std::string& lines)
    {
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n" + lines);
    }

    // Returns the record behind a list row by reference, so a test can change the edits that the
    // coming run will use. The row must lie within the list's item count.
    JobRecord& Job(int row)
    {
        return static_cast<ui::JobRow*>(Find<QTreeWidget>("lvFiles")->topLevelItem(row))->Record();
    }

    // Starts the checked jobs and waits until the run is over.
    void RunJobs(ui::MainWindow& window)
    {
        // The end of a run is detected by Start becoming enabled again, with up to 60 seconds
        // allowed.
        QAction* start = window.findChild<QAction*>("mnuStart");
        start->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));
    }

    // The copy lands in the test folder under the given name. With default options copy_file
    // throws if that name already exists, so each name is used once per test. A name with a
    // subfolder, such as "a/clip.mp4", needs the folder made first.
    std::string CopyOf(const std::string& source, const std::string& name)
    {
        std::filesystem::copy_file(source, folder.File(name));
        return folder.File(name);
    }

    // Fixture media is written into the same folder as the test's own files.
    MediaFixtures fixtures{folder};
};

TEST_F(RunFailuresTest, AJobThatCannotConvertIsNamedAndTheOthersConvert)
{
    WriteSettings("");
    ui::MainWindow& window = Show();
    // Both copies exist when they are added. "gone" is removed only after the add succeeds, so it
    // fails at conversion time, not at add time.
    const std::string gone = CopyOf(fixtures.VideoWithAudio(), "gone.mp4");
    const std::string marked = CopyOf(fixtures.VideoWithAudio(), "marked.mp4");
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(gone), QString::fromStdString(marked),
                                  QString::fromStdString(fixtures.OddFrameSize())}),
              3);
    std::filesystem::remove(gone);
    // A watermark image that is no picture and a font that is not installed.
    WriteTextFile(folder.File("mark.png"), "not a picture");
    // Row 1 gets a watermark that is no image and an unknown font. The test still expects it
    // "Done" and absent from the summary, so neither edit fails the job.
    Job(1).Edits.Image.File = folder.File("mark.png");
    Job(1).Edits.Text.Text = "VARNO";
    Job(1).Edits.Text.Font.Name = "No Such Font Anywhere";

    RunJobs(window);

    // A single prompt sums up the whole run.
    ASSERT_EQ(prompter.Texts().size(), 1u);
    const std::string message = prompter.Texts()[0];
    // rfind with position 0 is a starts-with check: the message opens with the heading, a newline,
    // then gone's path and ": ".
    EXPECT_EQ(message.rfind(std::string(ui::kNotConvertedMessage) + "\n" + gone + ": ", 0), 0u) << message;
    // The first newline after gone's line must be the one that opens "\n\n" plus the run-log text.
    // For "heading\n/x/gone.mp4: why\n\nlog…", any other failure line would put an earlier newline
    // in between.
    EXPECT_EQ(message.find('\n', message.find(gone)), message.find("\n\n" + std::string(ui::kRunLogMessage)))
        << "only the missing source";
    // The failed job leaves no partial output behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/gone_(new).mp4")));
    QTreeWidget& list = *Find<QTreeWidget>("lvFiles");
    EXPECT_EQ(list.topLevelItem(0)->text(4), "Failed");
    for (int row : {1, 2})
        EXPECT_EQ(list.topLevelItem(row)->text(4), "Done") << row;
    EXPECT_TRUE(desktop.notifications.empty()) << "a run with a failure does not say it went well";
    // A non-empty video track shows that each output was really written as media.
    for (const char* name : {"marked_(new).mp4", "odd_(new).mp4"})
        EXPECT_FALSE(Track(folder.File("out/") + name, "Video").empty()) << name;
    for (int row : {1, 2}) {
        EXPECT_EQ(Job(row).DestFile, folder.File("out/") + (row == 1 ? "marked_(new).mp4" : "odd_(new).mp4"))
            << "the record names what was written";
    }
    // Cuts gone's line out of the message, from its path to the line end, e.g. "/x/gone.mp4: why".
    const std::string failure =
        message.substr(message.find(gone), message.find('\n', message.find(gone)) - message.find(gone));
    EXPECT_EQ(list.topLevelItem(0)->toolTip(ui::kProgressColumn).toStdString(), failure);
    // The source column's tooltip is the full path, a newline, then that same failure line.
    EXPECT_EQ(list.topLevelItem(0)->toolTip(ui::kSourceColumn).toStdString(), gone + "\n" + failure)
        << "the full path, then why";
    EXPECT_EQ(desktop.folders.size(), 1u) << "the last job finished: its folder opens";
}

TEST_F(RunFailuresTest, JobsConvertingTwoAtOnceEachReachAHundredPercentUnderNamesOfTheirOwn)
{
    // Two jobs convert at the same time.
    WriteSettings("parallelJobs=2\n");
    ui::MainWindow& window = Show();
    // Both folders must exist before CopyOf can write "clip.mp4" into each of them.
    std::filesystem::create_directories(folder.File("a"));
    std::filesystem::create_directories(folder.File("b"));
    const std::string gone = CopyOf(fixtures.VideoWithAudio(), "gone.mp4");
    // Two sources named clip.mp4 come from different folders but share one output folder, so one
    // output must take the name "clip_(new_1).mp4", as checked below.
    const std::vector<std::string> sources = {CopyOf(fixtures.VideoWithAudio(), "a/clip.mp4"), gone,
                                              CopyOf(fixtures.VideoWithAudio(), "b/clip.mp4"),
                                              fixtures.OddFrameSize(), fixtures.NtscRate()};
    QStringList paths;
    for (const std::string& source : sources)
        paths << QString::fromStdString(source);
    ASSERT_EQ(AddAndWait(window, paths), 5);
    // Removed after the add, so only its conversion fails.
    std::filesystem::remove(gone);

    RunJobs(window);

    ASSERT_EQ(prompter.Texts().size(), 1u);
    EXPECT_EQ(prompter.Texts()[0].rfind(std::string(ui::kNotConvertedMessage) + "\n" + gone + ": ", 0), 0u)
        << prompter.Texts()[0];
    QTreeWidget& list = *Find<QTreeWidget>("lvFiles");
    // Row 1 is the missing source; every other row finished.
    for (int row : {0, 2, 3, 4})
        EXPECT_EQ(list.topLevelItem(row)->text(4), "Done") << row;
    for (const char* name : {"clip_(new).mp4", "clip_(new_1).mp4", "odd_(new).mp4", "ntsc_(new).mp4"})
        EXPECT_FALSE(Track(folder.File("out/") + name, "Video").empty()) << name;
    // Even with two jobs in flight, the after-run actions open a single folder.
    EXPECT_EQ(desktop.folders.size(), 1u) << "the after-run actions run once, when the last job ends";
}

// Each job converts in a worker process: one that crashes fails its row with the cause, the others convert,
// and the window and its list stay.
TEST_F(RunFailuresTest, AJobWhoseConversionCrashesFailsAloneAndTheWindowStays)
{
    WriteSettings("parallelJobs=2\n");
    ui::MainWindow& window = Show();
    const std::string doomed = CopyOf(fixtures.VideoWithAudio(), "doomed.mp4");
    const std::string clip = CopyOf(fixtures.VideoWithAudio(), "clip.mp4");
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(doomed), QString::fromStdString(clip)}), 2);
    // An edit on the job that will crash, checked afterwards to prove the job keeps it.
    Job(0).Edits.Text.Text = "VARNO";
    // The third argument 1 overwrites any existing value. The variable is set only for this run
    // and removed right after it.
    setenv("VARNO_WORKER_FAULT", "abort@5:doomed", 1);
    RunJobs(window);
    unsetenv("VARNO_WORKER_FAULT");

    ASSERT_EQ(prompter.Texts().size(), 1u);
    const std::string message = prompter.Texts()[0];
    // The summary line gives the crash's cause, here the abort signal, after the source path.
    EXPECT_EQ(message.rfind(std::string(ui::kNotConvertedMessage) + "\n" + doomed +
                                ": The conversion stopped unexpectedly (SIGABRT)",
                            0),
              0u)
        << message;
    QTreeWidget& list = *Find<QTreeWidget>("lvFiles");
    // The crashed job's row is still in the list.
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(4), "Failed");
    EXPECT_EQ(list.topLevelItem(1)->text(4), "Done");
    EXPECT_EQ(Job(0).Edits.Text.Text, "VARNO") << "the failed job keeps its edits";
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/doomed_(new).mp4")));
    EXPECT_FALSE(Track(folder.File("out/clip_(new).mp4"), "Video").empty());
}

TEST_F(RunFailuresTest, AnEncoderTheLibrariesLackFailsItsJobsWithTheEnginesReason)
{
    // FormatCode=1 selects the [formatInfo1] section written here, whose audio encoder the
    // libraries lack.
    WriteSettings("FormatCode=1\n[formatInfo1]\nparaVideoEncoder=mpeg4\nparaAudioEncoder=no_such_encoder\n");
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.AudioOnly())});

    RunJobs(window);

    ASSERT_EQ(prompter.Texts().size(), 1u);
    const std::string message = prompter.Texts()[0];
    // Both sources are named with the engine's own reason, which mentions the missing encoder.
    EXPECT_EQ(message.rfind(std::string(ui::kNotConvertedMessage) + "\n", 0), 0u) << message;
    EXPECT_NE(message.find(fixtures.VideoWithAudio()), std::string::npos) << message;
    EXPECT_NE(message.find(fixtures.AudioOnly()), std::string::npos) << message;
    EXPECT_NE(message.find("no_such_encoder"), std::string::npos) << message;
    // No output file is left for the video source either.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/clip_(new).mp4"))) << "no empty output";
    // No folder opens when every job fails.
    EXPECT_TRUE(desktop.folders.empty());
}

// The run's log holds the libraries' own word on why a job failed: the summary names the log, its button
// has the desktop open it, and the failed row tells the reason when the pointer rests on it.
TEST_F(RunFailuresTest, TheRunsLogTellsWhyAJobFailedAndTheSummaryOpensIt)
{
    WriteSettings("");
    ui::MainWindow& window = Show();
    const std::string clip = fixtures.VideoWithAudio();
    // A copy, so that the file can be overwritten while the run is going.
    const std::string cut = CopyOf(fixtures.Tagged(), "cut.mp4");
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(clip), QString::fromStdString(cut)}), 2);
    // The summary's action button will be chosen, which is what opens the log below.
    prompter.answers = {PromptAnswer::Action};

    // Started by hand rather than through RunJobs, because the source must be damaged between the
    // start and the end of the run.
    QAction* start = window.findChild<QAction*>("mnuStart");
    start->trigger();
    // Both jobs are set up; the second opens its source again once the first has converted, on its
    // worker thread, and finds it cut short meanwhile.
    std::filesystem::copy_file(fixtures.TruncatedMp4(), cut,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));

    const std::string reason = cut + ": Invalid data found when processing input";
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const Prompt& summary = prompter.prompts[0];
    const std::string logs = folder.File("logs/");
    // The summary reads: heading, the failure line, a blank line, the run-log text, then the log's
    // path under "logs/", whose name begins "run-".
    const std::string lead =
        std::string(ui::kNotConvertedMessage) + "\n" + reason + "\n\n" + ui::kRunLogMessage + "\n";
    ASSERT_EQ(summary.Text.rfind(lead + logs + "run-", 0), 0u) << summary.Text;
    // Everything after the lead is the log file's path.
    const std::string log = summary.Text.substr(lead.size());
    EXPECT_EQ(summary.Buttons, PromptButtons::OkAndAction);
    EXPECT_EQ(summary.Action, ui::kOpenLogButton);
    EXPECT_EQ(desktop.files, std::vector<std::string>{log});

    const std::string text = ReadTextFile(log);
    // "]moov atom not found" matches the libraries' message after its bracketed prefix, whatever
    // that prefix holds.
    for (const std::string& line :
         {"[job 1] Converting " + clip + " to " + folder.File("out/clip_(new).mp4"),
          std::string("[job 1] Converted\n"), "[job 2] Converting " + cut,
          std::string("]moov atom not found\n"), "[job 2] Failed: " + reason + "\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_NE(text.find("[job 2] error: [mov,mp4"), std::string::npos) << text;

    QTreeWidget& list = *Find<QTreeWidget>("lvFiles");
    // Starts at column 1. The converted row carries no tooltip on these columns, and the failed
    // row carries the reason on each of them.
    for (int column = 1; column < list.columnCount(); ++column) {
        EXPECT_EQ(list.topLevelItem(0)->toolTip(column), "") << column;
        EXPECT_EQ(list.topLevelItem(1)->toolTip(column).toStdString(), reason) << column;
    }
}

// Every run writes a log of its own; those of the last five runs are kept.
TEST_F(RunFailuresTest, EveryRunHasItsOwnLogAndTheLastFiveAreKept)
{
    WriteSettings("");
    ui::MainWindow& window = Show();
    // A single job that fails on every run, so each run ends in a summary prompt.
    const std::string gone = CopyOf(fixtures.VideoWithAudio(), "gone.avi");
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(gone)}), 1);
    std::filesystem::remove(gone);

    std::vector<std::string> logs;
    // Seven runs, two more than are kept. Each run adds exactly one prompt.
    for (int run = 0; run < 7; ++run) {
        RunJobs(window);
        ASSERT_EQ(prompter.prompts.size(), static_cast<std::size_t>(run + 1));
        const std::string& text = prompter.prompts.back().Text;
        // The log's path is the last line of the summary, after its final newline.
        logs.push_back(text.substr(text.rfind('\n') + 1));
        EXPECT_NE(ReadTextFile(logs.back()).find("[job 1] Failed: " + gone + ": No such file or directory\n"),
                  std::string::npos)
            << ReadTextFile(logs.back());
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("logs")))
        kept.push_back(entry.path().string());
    // directory_iterator gives no order, so the names are sorted before comparing. The check
    // expects the sorted names to follow the order of the runs.
    std::sort(kept.begin(), kept.end());
    // The logs of runs 3 to 7 (indices 2 to 6) remain.
    EXPECT_EQ(kept, std::vector<std::string>(logs.end() - 5, logs.end()));
    EXPECT_TRUE(desktop.files.empty()) << "the log opens only when asked";
}

TEST_F(RunFailuresTest, AnOutputFolderThatCannotBeMadeFallsBackToTheDefaultFolder)
{
    // ScopedHome is given the test folder, and the fallback expected below lies in that folder.
    const ScopedHome home(folder.Path());
    // A folder cannot be created under /proc, so the output folder fails from the start.
    WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=/proc/varno-output\n");
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio())});

    RunJobs(window);

    const std::string fallback = folder.File("videoconverter");
    EXPECT_EQ(prompter.Texts(),
              std::vector<std::string>{"Cannot create output directory:/proc/varno-output.It will create "
                                       "default directory " +
                                       fallback + "!"});
    // Over 1000 bytes: the job really converted into the fallback folder.
    EXPECT_GT(std::filesystem::file_size(fallback + "/clip_(new).mp4"), 1000u);
    // The fallback is stored as the new output folder.
    EXPECT_EQ(Settings().ReadString("settings", "OutPutDir", ""), fallback);
}

TEST_F(RunFailuresTest, AProfileWithoutASectionConvertsWithTheDefaultsAndStoresNothing)
{
    // Profile code 999 has no [formatInfo999] section in the settings.
    WriteSettings("FormatCode=999\n");
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio())});

    RunJobs(window);

    // The streamed front() is evaluated only when the expectation fails, that is, when the list is
    // not empty.
    EXPECT_TRUE(prompter.Texts().empty()) << prompter.Texts().front();
    EXPECT_FALSE(Track(folder.File("out/clip_(new).mp4"), "Audio").empty());
    EXPECT_FALSE(Settings().SectionExists("formatInfo999")) << "choices the user never made";
}

// Cancel asks first; the run stopped at the second job leaves the first Done and the second Stopped;
// the next Start converts only what is not done, and a clean run says so; a done job converts again only
// when the user asks for it.
TEST_F(RunFailuresTest, StartAfterAStoppedRunConvertsOnlyTheJobsNotDone)
{
    WriteSettings("");
    ui::MainWindow& window = Show();
    // A 60-second, 320x240 second source keeps the run busy on it long enough for Cancel to be
    // pressed mid-job.
    MediaFileRecipe longer = MediaFixtures::VideoWithAudioRecipe();
    longer.Video->Width = 320;
    longer.Video->Height = 240;
    longer.Video->Seconds = 60;
    longer.Audio[0].Seconds = 60;
    const std::string first = CopyOf(fixtures.VideoWithAudio(), "first.avi");
    const std::string second = folder.File("second.avi");
    WriteMediaFile(second, longer);
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(first), QString::fromStdString(second)}), 2);
    QTreeWidget& list = *Find<QTreeWidget>("lvFiles");
    QAction* start = window.findChild<QAction*>("mnuStart");
    auto status = [&](int row) {
        return list.topLevelItem(row)->text(ui::kProgressColumn).toStdString();
    };

    start->trigger();
    // Waits until the first job is Done and the second has a status, i.e. it has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status(0) == "Done" && !status(1).empty(); }, 60000));
    QPushButton* cancel = window.Run().Window().findChild<QPushButton*>("btnCancel");
    // The answers are used in order: No for the first press of Cancel, Yes for the second.
    prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    cancel->click();
    EXPECT_TRUE(window.Run().Running()) << "answered No: the run goes on";
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));
    ASSERT_EQ(prompter.Texts(), (std::vector<std::string>{ui::kStopRunQuestion, ui::kStopRunQuestion}));
    EXPECT_EQ(status(0), "Done");
    EXPECT_EQ(status(1), "Stopped");
    EXPECT_TRUE(desktop.notifications.empty());
    const std::string firstOutput = Job(0).DestFile;
    const std::string stoppedOutput = Job(1).DestFile;

    RunJobs(window);
    EXPECT_EQ(Job(0).DestFile, firstOutput) << "the done job did not run again";
    // The stopped job's output gets a new name, because its old file is kept.
    EXPECT_NE(Job(1).DestFile, stoppedOutput) << "the stopped job's file is kept; it converts anew beside it";
    EXPECT_EQ(status(0), "Done");
    EXPECT_EQ(status(1), "Done");
    // distance from the iterator to the default end counts the entries in "out".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("out")), {}), 3)
        << "the first job's output, the stopped one's and the new one";
    // RunCompleteText(1) covers the one job that this run converted.
    EXPECT_EQ(desktop.notifications,
              std::vector<std::string>{window.Global().ProductTitle() + ": " + ui::RunCompleteText(1)});
    EXPECT_EQ(Find<QStatusBar>("statusBar")->currentMessage().toStdString(), ui::RunCompleteText(1));
    // Cleared so that the next check sees only Start's reply.
    prompter.prompts.clear();
    start->trigger();
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{ui::kAllCheckedDoneMessage})
        << "nothing converts again";

    list.setCurrentItem(list.topLevelItem(0));
    Find<QAction>("pmnuConvertAgain")->trigger();
    // Convert Again clears the Done status of the current row.
    EXPECT_EQ(status(0), "");
    // Unchecked so that only row 0 runs next.
    list.topLevelItem(1)->setCheckState(ui::kSourceColumn, Qt::Unchecked);
    RunJobs(window);
    EXPECT_EQ(status(0), "Done");
    EXPECT_NE(Job(0).DestFile, firstOutput) << "asked for, the done job converted again";
    EXPECT_FALSE(Track(Job(0).DestFile, "Video").empty());
}

} // namespace
} // namespace varno::test
