/*
 * Tests the main window's job list by driving its widgets and actions: adding files (folders,
 * duplicates and files that cannot be added), destination names, the settings a run uses when none
 * are stored, removing rows, dropping files, adding many files under a progress dialog, row
 * colours, and starting, pausing and stopping runs. The JobListTest fixture loads the media
 * libraries and points OutPutDir into the test's folder before any window is shown. Its helpers
 * find the list and the main window's own buttons, run the checked jobs, and read the destination
 * column. Several tests treat mnuStart being enabled again as the sign that a run has ended.
 */
#include "devices/recording_shutdown.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_info.h"
#include "jobs/job_profile.h"
#include "main_window_fixture.h"
#include "ui/dialogs/progress_window.h"
#include "ui/main_window/file_adder.h"
#include "ui/main_window/job_list.h"
#include "ui/main_window/run_control.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace varno::test {
namespace {

class JobListTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // Loaded before any test adds a file, because adding a file probes it and a run converts
        // it.
        LoadMediaLibraries();
        // Outputs are named into a folder of the test, not the user's home.
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
    }

    // Each top-level item is a ui::JobRow. Column 0 holds the source path, columns 1 and 2 hold
    // durations, column 3 the destination name and column 4 the status text.
    QTreeWidget& List() { return *Find<QTreeWidget>("lvFiles"); }
    // A button of the main window itself (the progress window has buttons of the same names).
    QPushButton* MainButton(const char* name) const
    {
        // The progress window is a separate top-level window, so comparing window() with the main
        // window skips its buttons of the same name.
        for (QPushButton* button : mainWindow->findChildren<QPushButton*>(QString::fromLatin1(name))) {
            if (button->window() == mainWindow.get())
                return button;
        }
        // Records a non-fatal failure that names the missing button and lets the test go on.
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Starts the checked jobs and waits until the run is over.
    void RunJobs()
    {
        QAction* start = mainWindow->findChild<QAction*>("mnuStart");
        // A run disables mnuStart, and the action is enabled again when the run ends, so the wait
        // below ends with the run (at most 60 s).
        start->trigger();
        // ASSERT_TRUE inside a void helper returns only from this helper. The calling test carries
        // on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));
    }

    std::vector<std::string> Destinations()
    {
        std::vector<std::string> names;
        for (int row = 0; row < List().topLevelItemCount(); ++row) {
            // Column 3 shows only the file name. The full path is checked against the row's record
            // on the next line.
            names.push_back(List().topLevelItem(row)->text(3).toStdString());
            // Compares against OutPutDir as it is stored in the settings, not against the
            // directory field, so the check holds only once the window has stored the field's
            // value.
            EXPECT_EQ(static_cast<ui::JobRow*>(List().topLevelItem(row))->Record().DestFile,
                      Settings().ReadString("settings", "OutPutDir", "") + "/" + names.back());
        }
        return names;
    }

    // The fixture files are made inside the base fixture's folder, which already exists when this
    // member is built.
    MediaFixtures fixtures{folder};
};

TEST_F(JobListTest, AddingSkipsFoldersAndDuplicatesQuietlyAndNamesFilesThatDoNotOpen)
{
    ui::MainWindow& window = Show();
    const QString clip = QString::fromStdString(fixtures.VideoWithAudio());
    const QString tone = QString::fromStdString(fixtures.AudioOnly());
    const QStringList paths = {clip, QString::fromStdString(folder.Path()), clip,
                               QString::fromStdString(fixtures.TextAsAvi()), tone};

    // Of the five paths only the clip and the tone are added. The folder and the second copy of
    // the clip are skipped without a prompt, and the text file is named in a prompt.
    EXPECT_EQ(AddAndWait(window, paths), 2);
    EXPECT_EQ(AddAndWait(window, {clip}), 0) << "a listed file is not added twice";
    ASSERT_EQ(prompter.prompts.size(), 1u) << "only the file that does not open is named";
    EXPECT_NE(prompter.prompts[0].Text.find(fixtures.TextAsAvi()), std::string::npos);

    QTreeWidget& list = List();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const QTreeWidgetItem* first = list.topLevelItem(0);
    EXPECT_EQ(first->text(0), clip);
    // Both duration columns show the fixture's 2 seconds, matching DurationSec below.
    EXPECT_EQ(first->text(1), "0:00:02");
    EXPECT_EQ(first->text(2), "0:00:02");
    EXPECT_EQ(first->text(3), "clip_(new).mp4");
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    // The first added row becomes the current item, which SelectedJob reads.
    EXPECT_EQ(list.currentItem(), first);
    const JobRecord* record = ui::SelectedJob(list);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->BatchIndex, 0);
    EXPECT_EQ(record->DurationSec, 2);
    EXPECT_EQ(record->DestFile, folder.File("out") + "/clip_(new).mp4");
    EXPECT_EQ(record->Zoom, "full") << "nothing stored: the zoom the profile's combo shows and a run uses";
    EXPECT_EQ(list.topLevelItem(1)->text(0), tone);
    // BatchIndex is the path's position in the list given to Add, counting skipped entries. The
    // tone was the fifth path, so its index is 4.
    EXPECT_EQ(static_cast<ui::JobRow*>(list.topLevelItem(1))->Record().BatchIndex, 4);
    EXPECT_EQ(window.Component().TaskCount(), 0) << "probing leaves no task behind";
}

TEST_F(JobListTest, TheDestinationColumnNamesWhatTheRunWrites)
{
    // The WAV profile's code is stored before the window opens, so the first names carry .wav.
    Settings().WriteString("settings", "FormatCode", std::to_string(CodeOf("WAV - Waveform Audio (*.wav)")));
    ui::MainWindow& window = Show();
    std::filesystem::create_directories(folder.File("a"));
    std::filesystem::create_directories(folder.File("b"));
    const std::string first = folder.File("a/clip.avi");
    const std::string second = folder.File("b/clip.mp4");
    std::filesystem::copy_file(fixtures.VideoWithAudio(), first);
    std::filesystem::copy_file(fixtures.VideoWithAudio(), second);
    // Both sources are named clip although they lie in different folders and have different
    // extensions. The second one therefore gets the _1 suffix.
    AddAndWait(window, {QString::fromStdString(first), QString::fromStdString(second),
                        QString::fromStdString(fixtures.AudioOnly())});
    EXPECT_EQ(Destinations(),
              (std::vector<std::string>{"clip_(new).wav", "clip_(new_1).wav", "tone_(new).wav"}));

    // Choosing the mp4 profile renames every row with the new extension but keeps the suffixes.
    ChooseProfile(1);
    EXPECT_EQ(Destinations(),
              (std::vector<std::string>{"clip_(new).mp4", "clip_(new_1).mp4", "tone_(new).mp4"}));

    Find<QLineEdit>("edDirectory")->setText(QString::fromStdString(folder.File("elsewhere")));
    std::filesystem::create_directories(folder.File("elsewhere"));
    // A file named tone_(new).mp4 already exists in the new folder, so the tone moves to
    // tone_(new_1).mp4.
    WriteTextFile(folder.File("elsewhere/tone_(new).mp4"), "taken");
    ChooseProfile(1);
    EXPECT_EQ(Destinations(),
              (std::vector<std::string>{"clip_(new).mp4", "clip_(new_1).mp4", "tone_(new_1).mp4"}));

    // The run names only its checked jobs: the second clip takes the first name.
    List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // The unchecked first row is named after the checked ones, so it takes the _1 suffix.
    EXPECT_EQ(Destinations(),
              (std::vector<std::string>{"clip_(new_1).mp4", "clip_(new).mp4", "tone_(new_1).mp4"}));
    List().topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    RunJobs();
    // Only row 1 is still checked, so the run writes exactly one file, under the name the column
    // shows.
    EXPECT_FALSE(Track(folder.File("elsewhere/clip_(new).mp4"), "Video").empty());
    EXPECT_EQ(static_cast<ui::JobRow*>(List().topLevelItem(1))->Record().DestFile,
              folder.File("elsewhere/clip_(new).mp4"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("elsewhere/clip_(new_1).mp4")));
    EXPECT_EQ(List().topLevelItem(1)->text(3), "clip_(new).mp4") << "the column still names what was written";
}

TEST_F(JobListTest, ARunConvertsWithTheChoicesTheCombosShowWhenNothingIsStored)
{
    ui::MainWindow& window = Show();
    // These combos show their defaults because the settings hold no choices for profile 1.
    EXPECT_EQ(Find<QComboBox>("cmbFrameRate")->currentText(), "29.97");
    EXPECT_EQ(Find<QComboBox>("cmbChannel")->currentText(), "stereo 2 channels");
    EXPECT_EQ(Find<QComboBox>("cmbVolume")->currentText(), "100%");
    EXPECT_EQ(Find<QComboBox>("cmbAudioBitRate")->currentText(), "128");
    const StoredChoices run = ReadJobProfile(Settings(), FormatFile(), 1).Choices;
    EXPECT_EQ(run.FrameRate, "29.97");
    // The stored values differ from the texts the combos show: "stereo 2 channels" is stored as 2
    // and 100% volume as 256.
    EXPECT_EQ(run.Channel, "2");
    EXPECT_EQ(run.Volume, "256");
    EXPECT_EQ(run.AudioBitRate, "128");
    EXPECT_EQ(run.VideoSize, Find<QComboBox>("cmbVideoSize")->currentText().toStdString());

    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio())});
    RunJobs();
    const std::string mp4 = folder.File("out/clip_(new).mp4");
    EXPECT_EQ(Track(mp4, "Video")["FrameRate"], "29.970");
    EXPECT_EQ(Track(mp4, "Audio")["Channels"], "2");
    // No combo sets the sampling rate. The 44100 comes from the profile's defaults.
    EXPECT_EQ(Track(mp4, "Audio")["SamplingRate"], "44100");

    // Start commits the frame size the field shows: the DV profile's only one.
    ChooseProfile(CodeOf("DV - NTSC -Digital Video Format (*.dv)"));
    EXPECT_EQ(Find<QComboBox>("cmbVideoSize")->currentText(), "720x480");
    // Triggered before the second run, which then writes the .dv output of the clip that has
    // already been converted.
    Find<QAction>("pmnuConvertAgain")->trigger();
    RunJobs();
    const TrackInfo dv = Track(folder.File("out/clip_(new).dv"), "Video");
    // The count check turns a missing width into an empty string, so the comparison fails instead
    // of at() throwing.
    EXPECT_EQ(dv.count("Width") ? dv.at("Width") + "x" + dv.at("Height") : "", "720x480");
    // gtest evaluates the message only when the expectation fails, that is when a prompt exists,
    // so index 0 is then in range.
    EXPECT_TRUE(prompter.prompts.empty()) << prompter.Texts()[0];
}

TEST_F(JobListTest, RemoveSelectsTheNextRowAndClearEmptiesTheList)
{
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.AudioOnly()),
                        QString::fromStdString(fixtures.OddFrameSize())});
    QTreeWidget& list = List();
    // Row 2 is the last of the three rows, so removing it leaves no next row and row 1 becomes
    // current.
    list.setCurrentItem(list.topLevelItem(2));
    window.findChild<QAction*>("mnuRemove")->trigger();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1)) << "the new last row";
    window.findChild<QAction*>("mnuClear")->trigger();
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST_F(JobListTest, FilesDroppedOnTheListOrThePreviewAreAdded)
{
    Show();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(fixtures.VideoWithAudio())),
                   QUrl::fromLocalFile(QString::fromStdString(fixtures.OddFrameSize()))});
    // The list is cleared before each target, so both targets are expected to add the same two
    // files.
    for (QWidget* target : {List().viewport(), Find<QWidget>("pan1")}) {
        mainWindow->findChild<QAction*>("mnuClear")->trigger();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        // The drag-enter event has to be accepted for a real drop to follow. Here the drop is sent
        // directly afterwards.
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << target->objectName().toStdString();
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Adding continues after the drop returns, so the row count is read only once Adding() is
        // false.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mainWindow->Adding(); }, 20000));
        EXPECT_EQ(List().topLevelItemCount(), 2) << target->objectName().toStdString();
    }
}

TEST_F(JobListTest, AddingManyFilesShowsHowFarItHasGotKeepsAddOffAndCanBeCancelled)
{
    ui::MainWindow& window = Show();
    constexpr int kFiles = 2000;
    const std::string clip = fixtures.VideoWithAudio();
    QStringList paths;
    for (int index = 0; index < kFiles; ++index) {
        const std::string name = folder.File("many" + std::to_string(index) + ".avi");
        // Hard links give 2000 distinct paths to one clip without copying it, so none of them
        // counts as a duplicate.
        std::filesystem::create_hard_link(clip, name);
        paths << QString::fromStdString(name);
    }
    std::optional<int> added;
    // The callback receives the number of files added once adding ends, whether it finished or was
    // cancelled.
    window.AddFiles(paths, [&](int count) { added = count; });
    QAction* add = mainWindow->findChild<QAction*>("mnuAdd");
    // Both actions are already disabled when AddFiles returns, before any file has been probed.
    EXPECT_FALSE(add->isEnabled()) << "no second adding while one runs";
    EXPECT_FALSE(mainWindow->findChild<QAction*>("mnuStart")->isEnabled());
    auto* progress = window.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return progress->isVisible() && List().topLevelItemCount() > 0; }, 20000));
    const QString shown = progress->labelText();
    EXPECT_TRUE(shown.startsWith("Adding file ")) << shown.toStdString();
    // The label has the form "Adding file N of 2000...". Only its fixed start and end are checked,
    // because N depends on timing.
    EXPECT_TRUE(shown.endsWith(" of 2000...")) << shown.toStdString();
    // Closing the dialog cancels the adding. Rows already added stay, so the count is between 0
    // and 2000.
    progress->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 20000));
    EXPECT_GT(*added, 0);
    EXPECT_LT(*added, kFiles) << "the rest is not added once the dialog is closed";
    EXPECT_EQ(List().topLevelItemCount(), *added);
    // findChild returning null shows that the dialog has been deleted, not merely hidden.
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr) << "the dialog goes when adding ends";
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(prompter.prompts.empty());
}

// One message after Add names every file that cannot be added, with its reason; the others are added.
TEST_F(JobListTest, FilesThatCannotBeAddedAreNamedInOneMessage)
{
    ui::MainWindow& window = Show();
    const std::string unreadable = folder.File("locked.avi");
    std::filesystem::copy_file(fixtures.VideoWithAudio(), unreadable);
    // The copy's mode is cleared so that opening it fails with a permission error.
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Root can still read the copy, so the unreadable case is added and checked only when access()
    // actually fails.
    const bool canLock = access(unreadable.c_str(), R_OK) != 0; // not as root
    const std::string good = fixtures.VideoWithAudio();
    // Nobody ever writes into the pipe: reading it would wait for ever.
    const std::string pipe = folder.File("pipe.avi");
    // A FIFO is not a regular file. The adder must reject it by type without opening it, because
    // opening would block (see the comment above).
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    QStringList paths = {QString::fromStdString(fixtures.TextAsAvi()),
                         QString::fromStdString(fixtures.Empty()), QString::fromStdString(pipe),
                         QString::fromStdString(good)};
    if (canLock)
        paths << QString::fromStdString(unreadable);
    // Of the four or five paths only the good clip is added.
    EXPECT_EQ(AddAndWait(window, paths), 1);
    ASSERT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(List().topLevelItem(0)->text(0).toStdString(), good);
    ASSERT_EQ(prompter.prompts.size(), 1u);
    const std::string& text = prompter.prompts[0].Text;
    // The message starts with the fixed heading, followed by one "path: reason" entry for each
    // rejected file.
    EXPECT_TRUE(text.starts_with(ui::kNotAddedMessage)) << text;
    // The reason for the text file is not fixed, so only its path and separator are checked.
    EXPECT_NE(text.find(fixtures.TextAsAvi() + ": "), std::string::npos) << text;
    EXPECT_NE(text.find(fixtures.Empty() + ": the file is empty"), std::string::npos) << text;
    EXPECT_NE(text.find(pipe + ": not a regular file"), std::string::npos) << text;
    if (canLock) {
        EXPECT_NE(text.find(unreadable + ": Permission denied"), std::string::npos) << text;
    }
    // The good file, which was added, appears nowhere in the message.
    EXPECT_EQ(text.find(good), std::string::npos) << text;
    std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
}

TEST_F(JobListTest, RowsAtOddPositionsTakeTheSkinsColour)
{
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.AudioOnly())});
    QTreeWidget& list = List();
    // Clearing the selection and the current item keeps the selection highlight from covering the
    // row colours.
    list.clearSelection();
    list.setCurrentItem(nullptr);
    const QRect second = list.visualItemRect(list.topLevelItem(1));
    const QImage picture = list.viewport()->grab().toImage();
    // The pixel is sampled near the right edge of the row, where no text is drawn. The second row,
    // at odd position 1, shows the skin's colour.
    EXPECT_EQ(picture.pixelColor(second.right() - 2, second.center().y()), QColor(0xE2E6F6));
    const QRect first = list.visualItemRect(list.topLevelItem(0));
    EXPECT_EQ(picture.pixelColor(first.right() - 2, first.center().y()), QColor(Qt::white));
}

TEST_F(JobListTest, StartRunsTheCheckedJobsAndOpensTheFolderOnceAtTheEnd)
{
    RecordingShutdown shutdown;
    // The window is built here instead of through Show() so that a RecordingShutdown can count
    // shutdown requests.
    mainWindow = std::make_unique<ui::MainWindow>(ui::MainWindowServices{
        ExecutableFolder(), prompter, desktop, [](const std::string&) { return false; }, &shutdown});
    mainWindow->show();
    ui::MainWindow& window = *mainWindow;
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.AudioOnly()),
                        QString::fromStdString(fixtures.OddFrameSize())});
    QTreeWidget& list = List();
    // The unchecked middle row must keep an empty status and produce no output.
    list.topLevelItem(1)->setCheckState(0, Qt::Unchecked);

    window.findChild<QAction*>("mnuStart")->trigger();
    QAction* start = window.findChild<QAction*>("mnuStart");
    // The action is disabled as soon as the trigger returns, before any job has finished.
    EXPECT_FALSE(start->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));

    EXPECT_EQ(list.topLevelItem(0)->text(4), "Done");
    EXPECT_EQ(list.topLevelItem(1)->text(4), "");
    EXPECT_EQ(list.topLevelItem(2)->text(4), "Done");
    // The folder is opened exactly once for the whole run, with a trailing slash, although two
    // jobs ran.
    EXPECT_EQ(desktop.folders, std::vector<std::string>{folder.File("out") + "/"});
    EXPECT_EQ(shutdown.requests, 0);
    EXPECT_FALSE(window.Run().Window().isVisible());
    // No task is left behind after the run.
    EXPECT_EQ(window.Component().TaskCount(), 0);
    for (const char* name : {"clip_(new).mp4", "odd_(new).mp4"})
        EXPECT_GT(std::filesystem::file_size(folder.File("out/") + name), 1000u) << name;
}

TEST_F(JobListTest, RunButtonsFollowTheRunAndBothWindowsShowTheSamePauseState)
{
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.OddFrameSize())});
    QPushButton* stop = MainButton("btnStop");
    QPushButton* pause = MainButton("btnPause");
    QPushButton* resume = MainButton("btnResume");
    QAction* add = window.findChild<QAction*>("mnuAdd");
    QAction* start = window.findChild<QAction*>("mnuStart");
    // Before any run, all three run buttons are disabled.
    EXPECT_FALSE(stop->isEnabled() || pause->isEnabled() || resume->isEnabled()) << "nothing runs yet";

    start->trigger();
    ui::ProgressWindow& progress = window.Run().Window();
    auto progressButton = [&](const char* name) {
        return progress.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(resume->isEnabled());
    EXPECT_FALSE(add->isEnabled() || start->isEnabled());

    // Pausing from the main window must update the progress window's buttons, and resuming from
    // the progress window must update the main window's.
    pause->click();
    EXPECT_FALSE(progressButton("btnPause")->isEnabled());
    EXPECT_TRUE(progressButton("btnResume")->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(resume->isEnabled());
    progressButton("btnResume")->click();
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(resume->isEnabled());
    progressButton("btnPause")->click();
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(resume->isEnabled());

    // Stopped while paused: the first job never finishes and the second never starts.
    stop->click();
    // Add is enabled again as soon as Stop returns. Start is enabled only when the run has fully
    // ended, hence the wait.
    EXPECT_TRUE(add->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 20000));
    EXPECT_EQ(List().topLevelItem(0)->text(4), "Stopped");
    EXPECT_EQ(List().topLevelItem(1)->text(4), "");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(desktop.folders.empty()) << "a stopped run opens no folder";
    EXPECT_FALSE(stop->isEnabled() || pause->isEnabled() || resume->isEnabled());
    // The second job never started, so its output does not exist.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/odd_(new).mp4")));
}

TEST_F(JobListTest, ClosingTheProgressWindowInAnyWayStopsTheRun)
{
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio()),
                        QString::fromStdString(fixtures.OddFrameSize())});
    QAction* start = window.findChild<QAction*>("mnuStart");
    // The same progress window is reused by every run in the loop below.
    ui::ProgressWindow& progress = window.Run().Window();
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"Cancel",
         [&] {
             progress.findChild<QPushButton*>("btnCancel")->click();
         }},
        {"title bar",
         [&] {
             progress.close();
         }},
        {"Escape",
         [&] {
             QTest::keyClick(&progress, Qt::Key_Escape);
         }},
    };
    // Each way of closing gets a fresh run, so one way's result cannot carry over to the next.
    for (const auto& [way, closeWindow] : closings) {
        start->trigger();
        MainButton("btnPause")->click(); // holds the first job until the window closes
        ASSERT_TRUE(progress.isVisible()) << way;
        closeWindow();
        // Closing the window, like Stop, ends the run. The re-enabled Start shows that it has
        // ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 20000)) << way;
        EXPECT_FALSE(progress.isVisible()) << way;
        EXPECT_EQ(List().topLevelItem(1)->text(4), "") << way << ": the second job never started";
        EXPECT_TRUE(desktop.folders.empty()) << way;
        EXPECT_FALSE(std::filesystem::exists(folder.File("out/odd_(new).mp4"))) << way;
        // Dropping files or editing a job is possible again once the run is over.
        EXPECT_TRUE(window.findChild<QAction*>("mnuAdd")->isEnabled()) << way;
    }
}

TEST_F(JobListTest, StartWithoutACheckedJobSaysSo)
{
    ui::MainWindow& window = Show();
    AddAndWait(window, {QString::fromStdString(fixtures.VideoWithAudio())});
    List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    window.findChild<QAction*>("mnuStart")->trigger();
    // The prompt's text is compared exactly, and no run starts.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Please select a file by clicking the check box!"});
    // Start stays enabled because no run began.
    EXPECT_TRUE(window.findChild<QAction*>("mnuStart")->isEnabled());
}

} // namespace
} // namespace varno::test
