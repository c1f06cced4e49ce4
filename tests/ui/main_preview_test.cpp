// The main window's preview: its buttons, labels and seek bar around the window's own player, volume
// and mute, snapshots, and the commands of the window that start or stop it.
#include "fixtures/media_fixtures.h"
#include "main_window_fixture.h"
#include "snapshot_kinds.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/main_preview.h"
#include "ui/preview/seek_bar.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <set>

namespace varno::test {
namespace {

// snail.avi: ten minutes of a tiny picture at one picture a second, every picture a key frame.
MediaFileRecipe TenMinutesRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = "mjpeg";
    video.Width = 32;
    video.Height = 32;
    video.FrameRate = {1, 1};
    video.Seconds = 600;
    video.BitRate = 20000;
    recipe.Video = video;
    return recipe;
}

// Each test gets a fresh fixture. SetUp writes a settings file that puts the output and snapshot
// folders inside the temporary folder; it must exist before a test calls Show, because the window
// reads its settings on its first show. TearDown stops the preview while the window still exists,
// so playback does not outlive the test.
class MainPreviewTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        // The snapshot folder is named here but not created. The snapshot test relies on it
        // staying absent until a snapshot is actually written.
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") +
                                          "\nSnapOutPutDir=" + SnapshotFolder() + "\n");
    }
    void TearDown() override
    {
        // Tests that never call Show leave mainWindow null, and this guard keeps TearDown from
        // reaching through it.
        if (mainWindow)
            Preview().Stop();
    }

    std::string SnapshotFolder() const { return folder.File("snaps"); }
    // Preview is the window's preview panel with its buttons and labels, while ThePlayer is the
    // player that panel drives. The tests check the player's State, Position and FileName
    // separately from the controls, because the player reaches its states asynchronously.
    ui::MainPreview& Preview() { return mainWindow->Preview(); }
    ui::Preview& ThePlayer() { return Preview().ThePreview(); }
    QTreeWidget& List() { return *Find<QTreeWidget>("lvFiles"); }
    ui::SeekBar& Bar() { return *Find<ui::SeekBar>("trcPreview"); }
    std::string Label(const char* name) { return Find<QLabel>(name)->text().toStdString(); }
    std::string Log() { return Find<QPlainTextEdit>("mmoLog")->toPlainText().toStdString(); }
    // A real mouse click, so the button's enabled state matters: Qt delivers no click to a
    // disabled button.
    void Click(const char* button) { QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton); }

    // Which of play, pause, stop and snapshot are enabled, in that order.
    std::string Buttons()
    {
        // One character per button. For example, "0111" means play is disabled and pause, stop and
        // snapshot are enabled, which is the state while playing; "1000" is the stopped state.
        std::string enabled;
        for (const char* name : {"imgbtnPlay", "imgbtnPAuse", "imgbtnStop", "imgbtnSnap"})
            enabled += Find<QToolButton>(name)->isEnabled() ? '1' : '0';
        return enabled;
    }

    void Add(const std::vector<std::string>& paths)
    {
        QStringList list;
        for (const std::string& path : paths)
            list << QString::fromStdString(path);
        // ASSERT_EQ in a void helper returns only from the helper, not from the test. AddAndWait
        // yields -1 when adding never ended, so a mismatch fails the test but the test body still
        // goes on.
        ASSERT_EQ(AddAndWait(*mainWindow, list), static_cast<int>(paths.size()));
    }

    bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000)
    {
        // qWaitFor processes events while it polls, so queued player events and signals are
        // delivered during the wait. It returns false on timeout, which is ten seconds by default.
        return QTest::qWaitFor(done, milliseconds);
    }
    bool WaitForPictures()
    {
        // A position above zero is taken as the sign that pictures are flowing past the first one.
        return WaitFor([&] { return ThePlayer().Position() > 0; });
    }

    // Media fixtures are written into the same temporary folder that holds the settings and the
    // snapshots.
    MediaFixtures media{folder};
};

TEST_F(MainPreviewTest, PlayPauseResumeAndStopDriveTheButtonsAndLabels)
{
    Show();
    // Before any file is added, only play is enabled and the seek bar is off.
    EXPECT_EQ(Buttons(), "1000");
    EXPECT_FALSE(Bar().isEnabled());
    Add({media.VideoWithAudio(), media.OddFrameSize()});
    // Selecting the first row shows it paused; the click below then plays that same row.
    List().setCurrentItem(List().topLevelItem(0));

    Click("imgbtnPlay");
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_TRUE(Bar().isEnabled());
    EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio());
    // The time label leaves zero only once playback has advanced, so this waits for real progress.
    ASSERT_TRUE(WaitFor([&] { return Label("lblTime") != "00:00:00.000"; }));
    // lblPTS shows the file's duration; the two-second file matches the "duration: 2.0" the log is
    // expected to hold.
    EXPECT_EQ(Label("lblPTS"), "0:00:02");
    // The time label keeps its fixed twelve-character hh:mm:ss.mmm width while running.
    EXPECT_EQ(Label("lblTime").size(), std::string("00:00:00.000").size()) << Label("lblTime");
    EXPECT_NE(Log().find("duration: 2.0"), std::string::npos) << Log();
    EXPECT_NE(Log().find(", frame size: 176x144"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Video: mpeg4"), std::string::npos) << "the probe's report:\n" << Log();

    Click("imgbtnPAuse");
    EXPECT_EQ(Buttons(), "1011");
    EXPECT_TRUE(Preview().Paused());
    // The button state changes at once, but the player reaches Pause asynchronously. After that, a
    // 100 ms wait lets a last label update land before the reference is taken, and 300 ms without
    // change shows the clock has stopped.
    ASSERT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Pause; }));
    QTest::qWait(100);
    const std::string paused = Label("lblTime");
    QTest::qWait(300);
    EXPECT_EQ(Label("lblTime"), paused);

    // Play while paused goes on from the picture shown.
    Click("imgbtnPlay");
    EXPECT_EQ(Buttons(), "0111");
    // Resume rather than Play: the paused file goes on without being reopened.
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Resume; }));
    EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio());
    EXPECT_TRUE(WaitFor([&] { return Label("lblTime") != paused; }));

    Click("imgbtnStop");
    // Stop returns every control to the pre-play state and both labels and the bar to zero.
    EXPECT_EQ(Buttons(), "1000");
    EXPECT_EQ(ThePlayer().State(), PlayState::Stop);
    EXPECT_EQ(Label("lblTime"), "00:00:00.000");
    EXPECT_EQ(Label("lblPTS"), "0:00:00");
    EXPECT_FALSE(Bar().isEnabled());
    EXPECT_EQ(Bar().value(), 0);
}

TEST_F(MainPreviewTest, TheEndOfTheFileLeavesThePlayerPausedAtTheStartAndTheControlsStopped)
{
    Show();
    Add({media.OddFrameSize()});
    Click("imgbtnPlay");
    // Seeing the bar value above zero first proves the bar follows playback before the end resets
    // it.
    ASSERT_TRUE(WaitFor([&] { return Bar().value() > 0; })) << "the bar follows the playback";
    ASSERT_TRUE(WaitFor([&] { return Preview().Stopped(); }));
    EXPECT_EQ(Buttons(), "1000");
    EXPECT_EQ(Label("lblTime"), "00:00:00.000");
    EXPECT_EQ(Label("lblPTS"), "0:00:00");
    EXPECT_FALSE(Bar().isEnabled());
    EXPECT_EQ(Bar().value(), 0);
    // At the end the controls read stopped, while the player itself sits paused so a picture stays
    // visible.
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Pause; }));
    // Back at the start: its first picture, or the one after it (odd.mkv has ten a second).
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().Position() <= 100000; })) << ThePlayer().Position();

    // The next play opens the file anew.
    Click("imgbtnPlay");
    EXPECT_EQ(Buttons(), "0111");
    // Play rather than Resume, because the end of the file closed it and this play opens it again.
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Play; }));
}

TEST_F(MainPreviewTest, ReleasingTheSeekBarSeeksToWhereItStands)
{
    Show();
    const std::string tenMinutes = folder.File("snail.avi");
    // The ten-minute file is written fresh into the temporary folder for this test only.
    WriteMediaFile(tenMinutes, TenMinutesRecipe());
    OpenAndWait(*mainWindow, {QString::fromStdString(tenMinutes)});
    // lblPTS reading 0:10:00 shows the file is open and its 600-second duration is known, which
    // the conversion below needs.
    ASSERT_TRUE(WaitFor([&] { return Label("lblPTS") == "0:10:00"; })) << Label("lblPTS");
    ui::SeekBar& bar = Bar();
    EXPECT_TRUE(bar.ThumbVisible());
    // The bar's maximum equals its width in pixels, so one step is one pixel.
    EXPECT_EQ(bar.maximum(), bar.width());

    QTest::mousePress(&bar, Qt::LeftButton, {}, bar.rect().center());
    EXPECT_TRUE(bar.Held());
    // The seek happens on release, with the value near half the maximum because the press and
    // release were at the bar's center.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, bar.rect().center());
    // Converts the bar value back to microseconds. With a 400-pixel bar released at 200, the
    // target is 200 / 400 * 600e6 = 300e6.
    const std::int64_t target =
        static_cast<std::int64_t>(static_cast<double>(bar.value()) / bar.maximum() * Preview().Duration());
    // The tolerance is one pixel's worth of time plus one, for example 600e6 / 400 + 1 ≈ 1.5e6 for
    // a 400-pixel bar.
    EXPECT_NEAR(static_cast<double>(target), 300e6, 600e6 / bar.maximum() + 1);
    // One picture a second: the position lands on the picture of the target.
    ASSERT_TRUE(WaitFor([&] { return std::abs(ThePlayer().Position() - target) < 1000000; }))
        << ThePlayer().Position() << " for " << target;
    // Maps the landed position back to a bar value, the inverse of target, truncating to whole
    // pixels.
    const int shown =
        static_cast<int>(static_cast<double>(ThePlayer().Position()) / Preview().Duration() * bar.maximum());
    EXPECT_TRUE(WaitFor([&] { return bar.value() == shown; }, 3000))
        << "the paused bar follows the picture shown: " << bar.value() << " for " << shown;
}

TEST_F(MainPreviewTest, VolumeAndMuteReachThePlayerAndTheSettings)
{
    // Written before Show, since the window reads these only on its first show.
    IniFile settings = Settings();
    settings.WriteInteger("settings", "volume", 200);
    settings.WriteInteger("settings", "mute", 1);
    Show();
    QSlider& volume = *Find<QSlider>("trcVolume");
    QCheckBox& mute = *Find<QCheckBox>("ckMute");
    // A stored 200 is above the slider's 128 maximum (the window tests check that maximum), so
    // both the slider and the player fall back to 64.
    EXPECT_EQ(volume.value(), 64);
    EXPECT_EQ(ThePlayer().Volume(), 64);
    EXPECT_TRUE(mute.isChecked());
    EXPECT_TRUE(ThePlayer().Muted());
    // Showing the window does not rewrite the fallback; the file still holds 200 until the user
    // changes the volume.
    EXPECT_EQ(Settings().ReadInteger("settings", "volume", -1), 200) << "nothing stored yet";

    // One key step raises 64 to 65, and a change that is not a drag is stored at once.
    QTest::keyClick(&volume, Qt::Key_Right);
    EXPECT_EQ(ThePlayer().Volume(), 65);
    EXPECT_EQ(Settings().ReadInteger("settings", "volume", -1), 65);

    // A drag reaches the player as it moves and the settings when it ends.
    volume.setSliderDown(true);
    volume.setValue(100);
    EXPECT_EQ(ThePlayer().Volume(), 100);
    EXPECT_EQ(Settings().ReadInteger("settings", "volume", -1), 65);
    volume.setSliderDown(false);
    EXPECT_EQ(Settings().ReadInteger("settings", "volume", -1), 100);

    // Each click toggles mute on the player and stores it as 0 or 1 immediately.
    QTest::mouseClick(&mute, Qt::LeftButton);
    EXPECT_FALSE(ThePlayer().Muted());
    EXPECT_EQ(Settings().ReadInteger("settings", "mute", -1), 0);
    QTest::mouseClick(&mute, Qt::LeftButton);
    EXPECT_TRUE(ThePlayer().Muted());
    EXPECT_EQ(Settings().ReadInteger("settings", "mute", -1), 1);
}

TEST_F(MainPreviewTest, SnapshotsWriteTheFilesTheSettingsAskFor)
{
    Show();
    Add({media.VideoWithAudio()});
    QToolButton& snapshot = *Find<QToolButton>("imgbtnSnap");
    // With the preview stopped there is no picture, so Snapshot writes nothing and does not even
    // create the folder.
    Preview().Stop();
    Preview().Snapshot();
    EXPECT_FALSE(std::filesystem::exists(SnapshotFolder())) << "nothing shown, nothing saved";

    Preview().ShowSelectedPaused();
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(snapshot.isEnabled());

    // One row of the settings table: the four stored values as strings, and the multiset of kinds
    // SnapshotKinds should report in the folder.
    struct Case
    {
        const char* Bmp;
        const char* Jpg;
        const char* Full;
        const char* Small;
        std::multiset<std::string> Files;
    };
    // Read from the rows: "1" turns a format or size on, while "0" and "2" both turn it off. The
    // files written are each enabled format crossed with each enabled size, so with both formats
    // off nothing is written.
    const Case cases[] = {
        {"1", "1", "1", "1", {"full.bmp", "full.jpg", "small.bmp", "small.jpg"}},
        {"0", "1", "1", "1", {"full.jpg", "small.jpg"}},
        {"1", "1", "1", "0", {"full.bmp", "full.jpg"}},
        {"2", "1", "1", "1", {"full.jpg", "small.jpg"}},
        {"1", "1", "2", "1", {"small.bmp", "small.jpg"}},
        {"0", "0", "1", "1", {}},
    };
    for (const Case& c : cases) {
        // The folder is emptied so each case sees only its own files.
        std::filesystem::remove_all(SnapshotFolder());
        IniFile settings = Settings();
        settings.WriteString("settings", "snapBmp", c.Bmp);
        settings.WriteString("settings", "snapJpg", c.Jpg);
        settings.WriteString("settings", "snapFullSize", c.Full);
        settings.WriteString("settings", "snapSmallSize", c.Small);
        // Cleared so each case checks one request to open the folder. That request comes after
        // every snapshot, including the case that wrote nothing, and its path has a trailing
        // slash.
        desktop.folders.clear();
        QTest::mouseClick(&snapshot, Qt::LeftButton);
        EXPECT_EQ(SnapshotKinds(SnapshotFolder()), c.Files) << c.Bmp << c.Jpg << c.Full << c.Small;
        EXPECT_EQ(desktop.folders, std::vector<std::string>{SnapshotFolder() + "/"});
    }

    // The full picture has the file's size, the small one the panel's; JPEG takes the stored quality.
    IniFile settings = Settings();
    for (const char* key : {"snapBmp", "snapJpg", "snapFullSize", "snapSmallSize"})
        settings.WriteString("settings", key, "1");
    // jpgCmp is the JPEG quality the snapshot encodes with.
    settings.WriteInteger("settings", "jpgCmp", 55);
    std::filesystem::remove_all(SnapshotFolder());
    QTest::mouseClick(&snapshot, Qt::LeftButton);
    const QImage full(QString::fromStdString(SnapshotFileOfKind(SnapshotFolder(), "full.bmp")));
    // The full picture keeps the file's 176x144, while the small one takes the panel's 243x171.
    EXPECT_EQ(full.size(), QSize(176, 144));
    EXPECT_EQ(QImage(QString::fromStdString(SnapshotFileOfKind(SnapshotFolder(), "small.bmp"))).size(),
              QSize(243, 171));
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    // The expected bytes come from Qt encoding the saved full BMP as RGB888 JPEG at quality 55.
    // Byte equality therefore shows the window encodes the same picture in the same way.
    full.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG", 55);
    EXPECT_EQ(QByteArray::fromStdString(ReadTextFile(SnapshotFileOfKind(SnapshotFolder(), "full.jpg"))),
              expected);
}

// The preview draws the job's layers as the run will: a job made much brighter shows brighter.
TEST_F(MainPreviewTest, ThePreviewShowsTheJobsLayers)
{
    Show();
    const std::string brighter = folder.File("brighter.avi");
    // A copy has the same pictures, so the two rows differ only in their edits.
    std::filesystem::copy_file(media.VideoWithAudio(), brighter);
    Add({media.VideoWithAudio(), brighter});
    // Brightness is set directly on the second row's record, with no dialog involved.
    dynamic_cast<ui::JobRow*>(List().topLevelItem(1))->Record().Edits.Effects.Brightness = 450;
    // Selects a row, restarts the preview on it paused, waits for a picture, and averages every
    // byte of it, at three bytes per pixel across each row.
    auto meanLevel = [&](int row) {
        List().setCurrentItem(List().topLevelItem(row));
        Preview().Stop();
        Preview().ShowSelectedPaused();
        EXPECT_TRUE(WaitForPictures());
        const Bitmap& picture = ThePlayer().Snapshot();
        long sum = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width() * 3; ++x)
                sum += picture.Row(y)[x];
        }
        // max(1, ...) keeps an empty picture from dividing by zero.
        return sum / std::max(1, picture.Width() * picture.Height() * 3);
    };
    const long plain = meanLevel(0);
    // A brightness of 450 must lift the mean level by more than 30 above the plain row.
    EXPECT_GT(meanLevel(1), plain + 30) << plain;
}

// While nothing plays the preview shows the selected row's first picture, paused; Play plays the row
// selected, not the one paused before; a row selected while one plays waits for the next Play.
TEST_F(MainPreviewTest, ThePreviewFollowsTheSelectedRow)
{
    Show();
    Add({media.VideoWithAudio(), media.OddFrameSize()});
    const struct
    {
        int Row;
        std::string Source;
    } rows[] = {{0, media.VideoWithAudio()}, {1, media.OddFrameSize()}, {0, media.VideoWithAudio()}};
    // Each selection made while nothing plays switches the player to that row's file, paused.
    // Returning to row 0 checks that a repeated selection works too.
    for (const auto& row : rows) {
        List().setCurrentItem(List().topLevelItem(row.Row));
        EXPECT_EQ(ThePlayer().FileName(), row.Source) << row.Row;
        EXPECT_TRUE(Preview().Paused()) << row.Row;
        EXPECT_EQ(Buttons(), "1011") << row.Row;
        EXPECT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Pause; })) << row.Row;
    }
    // Play continues the row already shown paused instead of reopening it.
    Click("imgbtnPlay");
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio()) << "the row shown paused goes on";
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().Position() > 0 && !ThePlayer().Paused(); }));

    // While playing, a new selection leaves the player on its file and the buttons unchanged.
    List().setCurrentItem(List().topLevelItem(1));
    EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio()) << "playing, the preview stays on its row";
    EXPECT_EQ(Buttons(), "0111");
    // Pausing and then playing picks up the selection made meanwhile and opens that file.
    Click("imgbtnPAuse");
    Click("imgbtnPlay");
    EXPECT_EQ(ThePlayer().FileName(), media.OddFrameSize()) << "Play plays the row selected";
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_TRUE(WaitForPictures());

    List().setCurrentItem(List().topLevelItem(0));
    // A run stops the preview; once it is over the selected row is shown again, paused.
    Click("imgbtnStop");
    // Row 0 is selected and row 1 unchecked, so the run converts only row 0 and the preview
    // afterwards returns to row 0.
    List().topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QAction* start = mainWindow->findChild<QAction*>("mnuStart");
    start->trigger();
    // Start stops the preview before the run begins.
    EXPECT_TRUE(Preview().Stopped());
    // The run's end is detected by the Start action becoming enabled again, with up to a minute
    // allowed.
    ASSERT_TRUE(WaitFor([&] { return start->isEnabled(); }, 60000)) << "the run never ended";
    EXPECT_TRUE(Preview().Paused());
    EXPECT_EQ(Buttons(), "1011");
    EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio());
    EXPECT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Pause; }));
}

TEST_F(MainPreviewTest, ADoubleClickOnTheSelectedRowPlaysIt)
{
    Show();
    Add({media.VideoWithAudio(), media.OddFrameSize()});
    QTreeWidget& list = List();
    QTreeWidgetItem* second = list.topLevelItem(1);
    const QPoint point = list.visualItemRect(second).center();
    // The single click selects the second row first, so the double click lands on the row already
    // selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_EQ(ThePlayer().FileName(), media.OddFrameSize());
    EXPECT_TRUE(WaitForPictures());
}

TEST_F(MainPreviewTest, StartRemovingTheLastRowAndClearStopThePreview)
{
    Show();
    for (const char* command : {"mnuStart", "mnuRemove", "mnuClear"}) {
        // Clearing first gives each command a list of exactly one row.
        mainWindow->findChild<QAction*>("mnuClear")->trigger();
        Add({media.VideoWithAudio()});
        // Unchecked, so that Start stops the preview and then finds nothing to convert.
        List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        Click("imgbtnPlay");
        ASSERT_TRUE(WaitForPictures()) << command;
        // Each command acts while the preview is playing, so the checks below show that the
        // command itself stopped it.
        mainWindow->findChild<QAction*>(command)->trigger();
        EXPECT_TRUE(Preview().Stopped()) << command;
        EXPECT_EQ(ThePlayer().State(), PlayState::Stop) << command;
        EXPECT_EQ(Buttons(), "1000") << command;
    }
    // Only the Start pass prompts, once, because its one row is unchecked; Remove and Clear ask
    // nothing.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Please select a file by clicking the check box!"});
}

// Each editing dialog shows the window's one preview in turn: opening one stops the window's playback
// and plays the job there; once it closes the window shows the selected row again, paused.
TEST_F(MainPreviewTest, TheEditingDialogsStopThePreviewAndOpenOnTheSelectedJob)
{
    Show();
    Add({media.VideoWithAudio()});
    for (const char* command : {"mnuCrop", "mnuTrim", "mnuEffect"}) {
        // Playback is restarted before each dialog so that opening the dialog has something to
        // stop.
        Click("imgbtnPlay");
        ASSERT_TRUE(WaitForPictures()) << command;
        mainWindow->findChild<QAction*>(command)->trigger();
        EXPECT_TRUE(Preview().Stopped()) << command;
        QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << command;
        // findChildren is checked before findChild, so the text is read only once the label
        // exists. The label gets text once the dialog's preview has opened the file.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !dialog->findChildren<QLabel*>("lblLength").empty() &&
                       !dialog->findChild<QLabel*>("lblLength")->text().isEmpty();
            },
            5000))
            << command << ": the dialog's preview opened the job's file";
        EXPECT_TRUE(ThePlayer().IsOpen()) << command << ": the one preview plays for the dialog";
        EXPECT_EQ(ThePlayer().FileName(), media.VideoWithAudio()) << command;
        // Rejecting the dialog hands the preview back to the window, which shows the selected row
        // paused.
        dialog->reject();
        EXPECT_TRUE(Preview().Paused()) << command;
        EXPECT_EQ(Buttons(), "1011") << command;
        ASSERT_TRUE(WaitFor([&] { return ThePlayer().State() == PlayState::Pause; })) << command;
    }
}

TEST_F(MainPreviewTest, FilesNamedOnTheCommandLineAreListedAndTheFirstIsShownPaused)
{
    Show();
    // Opens the files as the command line does; the first is selected and shown paused.
    OpenAndWait(*mainWindow, {QString::fromStdString(media.TwoAudioStreams()),
                              QString::fromStdString(media.OddFrameSize())});
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
    EXPECT_TRUE(Preview().Paused());
    EXPECT_EQ(Buttons(), "1011");
    EXPECT_EQ(ThePlayer().FileName(), media.TwoAudioStreams());
    EXPECT_TRUE(
        WaitFor([&] { return ThePlayer().State() == PlayState::Pause && ThePlayer().Position() > 0; }));
    // The position staying the same over 300 ms shows the first file is paused and not playing.
    const std::int64_t shown = ThePlayer().Position();
    QTest::qWait(300);
    EXPECT_EQ(ThePlayer().Position(), shown);
}

TEST_F(MainPreviewTest, PlayOnAnEmptyListAsksForFilesAndPlaysThemOnceAdded)
{
    Show();
    Click("imgbtnPlay");
    // filesToChoose is still empty, so the file question returns no files and no play is left
    // pending.
    EXPECT_FALSE(Preview().PlayAfterAdd()) << "the question was answered with no files";
    EXPECT_EQ(Buttons(), "1000");

    // With a file to choose, the next Play adds it and then plays it once adding ends.
    filesToChoose = {QString::fromStdString(media.VideoWithAudio())};
    Click("imgbtnPlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mainWindow->Adding(); }, 20000));
    ASSERT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_TRUE(WaitForPictures());
}

TEST_F(MainPreviewTest, SpaceOnTheListOrThePanelPausesAndPlays)
{
    Show();
    OpenAndWait(*mainWindow, {QString::fromStdString(media.VideoWithAudio())});
    // Files opened this way start out shown paused.
    ASSERT_TRUE(Preview().Paused());
    // Space on the list toggles playback but leaves the current row's check box alone.
    QTest::keyClick(&List(), Qt::Key_Space);
    EXPECT_FALSE(Preview().Paused());
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_EQ(List().topLevelItem(0)->checkState(0), Qt::Checked) << "Space does not uncheck the row";
    // Space on the panel toggles playback back to paused.
    QTest::keyClick(Find<QWidget>("pan1"), Qt::Key_Space);
    EXPECT_TRUE(Preview().Paused());
    EXPECT_EQ(Buttons(), "1011");
}

TEST_F(MainPreviewTest, ASourceThePlayerCannotOpenLeavesItsErrorInTheLogAndTheControlsStopped)
{
    Show();
    const std::string good = media.OddFrameSize();
    const std::string vanished = folder.File("vanished.avi");
    const std::string text = folder.File("text.avi");
    // Both start as copies of a good file, so adding them succeeds.
    for (const std::string& path : {vanished, text})
        std::filesystem::copy_file(media.VideoWithAudio(), path);
    Add({vanished, text, good});
    // Not while it is shown: an open file plays on.
    Preview().Stop();
    // Damaged after adding: one file is deleted, and the other is overwritten with 20000 'x'
    // characters so it no longer holds media.
    std::filesystem::remove(vanished);
    WriteTextFile(text, std::string(20000, 'x'));

    for (int row : {0, 1}) {
        List().setCurrentItem(List().topLevelItem(row));
        // The log is cleared so that afterwards it holds only this open's error.
        Find<QPlainTextEdit>("mmoLog")->clear();
        Click("imgbtnPlay");
        // The open's outcome arrives as an event.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ThePlayer().State() != PlayState::Opening; }, 10000));
        // Delivers the event carrying the failed open, which is what resets the controls.
        QApplication::processEvents();
        EXPECT_EQ(Buttons(), "1000") << row;
        EXPECT_FALSE(Bar().isEnabled()) << row;
        EXPECT_TRUE(Preview().Stopped()) << row;
        EXPECT_FALSE(Log().empty()) << row;
        // The log holds exactly the player's last error text and nothing else.
        EXPECT_EQ(Log(), ThePlayer().LastError()) << row;
    }
    // The program goes on.
    List().setCurrentItem(List().topLevelItem(2));
    Click("imgbtnPlay");
    EXPECT_EQ(Buttons(), "0111");
    EXPECT_TRUE(WaitForPictures());
}

} // namespace
} // namespace varno::test
