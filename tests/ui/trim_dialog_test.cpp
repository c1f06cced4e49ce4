// The trim dialog on a job of the main window's list: what it shows of the job's trim, what the set,
// reset, OK and Cancel buttons do to the job, its preview's overlays, and a source it cannot open.
#include "fixtures/media_fixtures.h"
#include "main_window_fixture.h"
#include "media/time_and_size_text.h"
#include "ui/file_info_texts.h"
#include "ui/job_columns.h"
#include "ui/job_list.h"
#include "ui/main_preview.h"
#include "ui/seek_bar.h"
#include "ui/trim_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

namespace varno::test {
namespace {

constexpr std::int64_t kSecond = 1000000;

// forty.avi: 40 s of a small picture at 2 pictures a second, every picture a key frame.
MediaFileRecipe FortySecondsRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = "mjpeg";
    video.Width = 64;
    video.Height = 48;
    video.FrameRate = {2, 1};
    video.Seconds = 40;
    recipe.Video = video;
    return recipe;
}

class TrimDialogTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
    }
    void TearDown() override
    {
        if (mainWindow && mainWindow->findChild<ui::TrimDialog*>())
            Dialog().reject();
    }

    // Lists `path` with the trim given and opens the dialog on it from the Edit menu.
    ui::TrimDialog& OpenOn(const std::string& path, std::int64_t trimStart = 0, std::int64_t trimLength = 0)
    {
        Show();
        EXPECT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(path)}), 1);
        Job().TrimStart = trimStart;
        Job().TrimLength = trimLength;
        mainWindow->findChild<QAction*>("mnuTrim")->trigger();
        EXPECT_TRUE(Dialog().isVisible());
        WaitForTheOpen();
        return Dialog();
    }
    ui::TrimDialog& Dialog() { return *mainWindow->findChild<ui::TrimDialog*>(); }
    // The open's outcome arrives as an event.
    void WaitForTheOpen()
    {
        QTest::qWaitFor([&] { return Dialog().PreviewPlayer().State() != PlayState::Opening; }, 10000);
        QApplication::processEvents();
    }
    QTreeWidget& List() { return *Find<QTreeWidget>("lvFiles"); }
    ui::JobRow& Row() { return *dynamic_cast<ui::JobRow*>(List().topLevelItem(0)); }
    JobRecord& Job() { return Row().Record(); }
    std::string Text(const char* name)
    {
        auto* edit = Dialog().findChild<QLineEdit*>(name);
        if (edit)
            return edit->text().toStdString();
        return Dialog().findChild<QLabel*>(name)->text().toStdString();
    }
    void Press(const char* button)
    {
        QTest::mouseClick(Dialog().findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Pauses the preview at `position`.
    void PauseAt(std::int64_t position)
    {
        Player& player = Dialog().PreviewPlayer();
        QTest::mouseClick(Dialog().findChild<QToolButton*>("imgbtnpause"), Qt::LeftButton);
        player.Seek(0, true, position);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.Position() == position; }, 5000))
            << player.Position();
    }

    MediaFixtures media{folder};
};

TEST_F(TrimDialogTest, OpensOnTheJobsTrimAndShowsItAsStartEndAndLength)
{
    const std::string forty = folder.File("forty.avi");
    WriteMediaFile(forty, FortySecondsRecipe());
    ui::TrimDialog& dialog = OpenOn(forty, 10 * kSecond, 20 * kSecond);
    EXPECT_EQ(dialog.size(), QSize(615, 435));
    EXPECT_TRUE(mainWindow->Preview().Stopped());
    EXPECT_EQ(Text("edtStart"), "00:00:10.000");
    EXPECT_EQ(Text("edtEnd"), "00:00:30.000");
    EXPECT_EQ(Text("edtTrimLength"), "00:00:20.000");
    EXPECT_EQ(Text("lblLength"), "Duration:    00:00:40.000");
    EXPECT_EQ(Text("lblSourceName"), ui::ShortSourceName(forty, 50, 44));
    const ui::SeekBar& bar = *dialog.findChild<ui::SeekBar*>("trcPreview");
    EXPECT_EQ(bar.SelectionStart(), bar.maximum() / 4);
    EXPECT_EQ(bar.SelectionEnd(), bar.maximum() * 3 / 4);
    EXPECT_FALSE(dialog.findChild<QToolButton*>("imgbtnPlay")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QToolButton*>("imgbtnpause")->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text("lblPTS").starts_with("Time:    00:00:"); }, 5000))
        << Text("lblPTS");
}

// A raw stream states no duration of its own (the library guesses 0.02 s from its bit rate): the list
// and the dialog show the length its pictures span.
TEST_F(TrimDialogTest, ARawStreamShowsItsMeasuredLengthInTheListAndTheDialog)
{
    OpenOn(media.RawVideoStream());
    EXPECT_EQ(Row().text(ui::kLengthColumn).toStdString(), "0:00:05");
    EXPECT_EQ(Job().DurationSec, 5);
    EXPECT_EQ(Text("lblLength"), "Duration:    00:00:05.400");
    EXPECT_EQ(Text("edtEnd"), "00:00:05.400");
}

TEST_F(TrimDialogTest, TheSetButtonsTakeThePositionShownAndOkStoresTheRange)
{
    const std::string forty = folder.File("forty.avi");
    WriteMediaFile(forty, FortySecondsRecipe());
    struct Case
    {
        const char* What;
        std::int64_t Start, End;
        std::int64_t TrimStart, TrimLength;
        const char* Column;
    } cases[] = {
        {"a span, its half second rounded up", 5 * kSecond, 15 * kSecond + 500000, 5 * kSecond,
         10 * kSecond + 500000, "0:00:11"},
        {"end before start: from the start on", 15 * kSecond, 5 * kSecond, 15 * kSecond, 0, "0:00:25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        OpenOn(forty);
        PauseAt(c.Start);
        Press("btnOk1");
        PauseAt(c.End);
        Press("btnOk2");
        EXPECT_EQ(Text("edtStart"), FormatTimestamp(c.Start));
        EXPECT_EQ(Text("edtEnd"), FormatTimestamp(c.End));
        // The selection marks the chosen times, wherever the thumb was left.
        const ui::SeekBar& bar = *Dialog().findChild<ui::SeekBar*>("trcPreview");
        EXPECT_EQ(bar.SelectionStart(), std::min(c.Start, c.End) * bar.maximum() / (40 * kSecond));
        EXPECT_EQ(bar.SelectionEnd(), std::max(c.Start, c.End) * bar.maximum() / (40 * kSecond));
        Press("btnOk");
        EXPECT_FALSE(Dialog().isVisible());
        EXPECT_EQ(Job().TrimStart, c.TrimStart);
        EXPECT_EQ(Job().TrimLength, c.TrimLength);
        EXPECT_EQ(Row().text(ui::kTrimmedLengthColumn).toStdString(), c.Column);
        mainWindow.reset();
        // The next window starts with an empty list, not with this one's.
        std::filesystem::remove(folder.File("joblist.json"));
    }
}

TEST_F(TrimDialogTest, AtPositionZeroTheSetButtonsChangeNothingAndResetTakesTheWholeFile)
{
    const std::string forty = folder.File("forty.avi");
    WriteMediaFile(forty, FortySecondsRecipe());
    ui::TrimDialog& dialog = OpenOn(forty, 10 * kSecond, 20 * kSecond);
    PauseAt(0);
    Press("btnOk1");
    Press("btnOk2");
    EXPECT_EQ(dialog.Start(), 10 * kSecond);
    EXPECT_EQ(dialog.End(), 30 * kSecond);
    Press("btnReset");
    EXPECT_EQ(Text("edtStart"), "00:00:00");
    EXPECT_EQ(Text("edtEnd"), "00:00:40.000");
    EXPECT_EQ(Text("edtTrimLength"), "00:00:40.000");
    // Cancel leaves the job as it was; OK on the whole file stores "to the end".
    Press("btnCancel");
    EXPECT_EQ(Job().TrimStart, 10 * kSecond);
    EXPECT_EQ(Job().TrimLength, 20 * kSecond);
    mainWindow->findChild<QAction*>("mnuTrim")->trigger();
    WaitForTheOpen();
    Press("btnDefault");
    Press("btnOk");
    EXPECT_EQ(Job().TrimStart, 0);
    EXPECT_EQ(Job().TrimLength, 0);
    EXPECT_EQ(Row().text(ui::kTrimmedLengthColumn).toStdString(), "0:00:40");
}

// The preview draws the job's crop outline until the end of the file, and again once Play resumes.
TEST_F(TrimDialogTest, ThePreviewDrawsTheJobsCropOutlineAgainAfterTheEnd)
{
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(media.OddFrameSize())}), 1);
    Job().Edits.Crop = CropMargins{20, 30, 20, 30};
    mainWindow->findChild<QAction*>("mnuTrim")->trigger();
    Player& player = Dialog().PreviewPlayer();
    auto outlined = [&] {
        const Bitmap& picture = player.CurrentFrame();
        if (picture.Width() <= 0)
            return false;
        // On the left edge of the kept area: green, give or take the colour conversions of the display.
        const std::uint8_t* pixel = picture.Row(60) + 30 * 3;
        return pixel[0] < 48 && pixel[1] > 96 && pixel[1] < 160 && pixel[2] < 48;
    };
    EXPECT_TRUE(QTest::qWaitFor(outlined, 5000));
    auto* play = Dialog().findChild<QToolButton*>("imgbtnPlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }, 10000)) << "the end of the file";
    EXPECT_EQ(Text("lblPTS"), "00:00:00");
    // Back at the start: its first picture, or the one after it (odd.mkv has ten a second).
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() <= 100000; }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(outlined()) << "the picture at the start, after the end, is plain";
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() > 0 && outlined(); }, 5000));
}

TEST_F(TrimDialogTest, ASourceThatVanishedShowsThePlayersErrorAndChangesNothing)
{
    const std::string gone = folder.File("gone.avi");
    std::filesystem::copy_file(media.VideoWithAudio(), gone);
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(gone)}), 1);
    Job().TrimStart = kSecond;
    std::filesystem::remove(gone);
    mainWindow->findChild<QAction*>("mnuTrim")->trigger();
    ASSERT_TRUE(Dialog().isVisible());
    WaitForTheOpen();
    EXPECT_EQ(Text("lblError"), Dialog().PreviewPlayer().LastErrMsg());
    EXPECT_FALSE(Text("lblError").empty());
    EXPECT_TRUE(Text("lblSourceName").empty());
    Press("btnOk");
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Job().TrimStart, kSecond);
    EXPECT_EQ(Job().TrimLength, 0);
}

} // namespace
} // namespace varno::test
