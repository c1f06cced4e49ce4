// The trim dialog on a job of the main window's list: what it shows of the job's trim, what the set,
// reset, OK and Cancel buttons do to the job, its preview's overlays, and a source it cannot open.
#include "fixtures/media_fixtures.h"
#include "jobs/job_lengths.h"
#include "main_window_fixture.h"
#include "media/time_and_size_text.h"
#include "ui/editing/trim_dialog.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/main_preview.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"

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
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Dialog().ThePreview().State() != PlayState::Opening; }, 10000));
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
        ui::Preview& player = Dialog().ThePreview();
        QTest::mouseClick(Dialog().findChild<QToolButton*>("imgbtnpause"), Qt::LeftButton);
        player.Seek(position);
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
    EXPECT_EQ(dialog.size(), QSize(650, 435));
    EXPECT_TRUE(mainWindow->Preview().Stopped());
    EXPECT_EQ(Text("edtStart"), "00:00:10.000");
    EXPECT_EQ(Text("edtEnd"), "00:00:30.000");
    EXPECT_EQ(Text("edtTrimLength"), "0:00:20");
    EXPECT_EQ(Text("lblLength"), "Duration:    0:00:40");
    EXPECT_EQ(Text("lblSourceName"), forty) << "the whole name, its middle left out when drawn if too long";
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
    EXPECT_EQ(Text("lblLength"), "Duration:    0:00:05");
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
        EXPECT_EQ(Text("edtTrimLength"), RoundedLengthText(40 * kSecond - c.Start))
            << "at once: from the start to the end of the file";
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

// While paused, a click on the bar moves the picture, the thumb and the time shown, and set start and
// set end take that time; playing, the thumb follows the picture.
TEST_F(TrimDialogTest, APausedClickOnTheBarMovesTheTimeShownAndTheSetButtonsTakeIt)
{
    const std::string forty = folder.File("forty.avi");
    WriteMediaFile(forty, FortySecondsRecipe());
    ui::TrimDialog& dialog = OpenOn(forty);
    ui::SeekBar& bar = *dialog.findChild<ui::SeekBar*>("trcPreview");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.value() > 0; }, 5000)) << "the thumb follows the playback";
    QTest::mouseClick(dialog.findChild<QToolButton*>("imgbtnpause"), Qt::LeftButton);
    for (const double share : {0.75, 0.25}) {
        const QPoint at(static_cast<int>(bar.width() * share), bar.height() / 2);
        QTest::mousePress(&bar, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
        const std::int64_t target = ui::SeekTarget(bar.value(), bar.maximum(), 40 * kSecond);
        // Two pictures a second, every one a key frame: the picture shown starts at most half a second
        // before the target.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const std::int64_t shown = dialog.ThePreview().Position();
                return shown <= target && shown > target - kSecond / 2;
            },
            5000))
            << dialog.ThePreview().Position() << " for " << target;
        QTest::qWait(200);
        const std::int64_t shown = dialog.ThePreview().Position();
        EXPECT_EQ(Text("lblPTS"), "Time:    " + FormatTimestamp(shown));
        Press(share > 0.5 ? "btnOk2" : "btnOk1");
        EXPECT_EQ(share > 0.5 ? dialog.End() : dialog.Start(), shown);
        EXPECT_EQ(Text(share > 0.5 ? "edtEnd" : "edtStart"), FormatTimestamp(shown));
    }
    EXPECT_LT(dialog.Start(), dialog.End());
}

// Start and end typed: a time within its bounds is taken and the length follows at once; anything else
// leaves the choice as it was, says why under the fields and keeps the dialog open on OK.
TEST_F(TrimDialogTest, TypedStartAndEndAreTakenWithinTheirBoundsAndOtherTextsAreTold)
{
    const std::string forty = folder.File("forty.avi");
    WriteMediaFile(forty, FortySecondsRecipe());
    ui::TrimDialog& dialog = OpenOn(forty);
    const struct
    {
        const char* Field;
        const char* Typed;
        std::int64_t Start, End;
        const char* Length;
        const char* Message;
    } steps[] = {
        {"edtStart", "00:00:05.250", 5'250'000, 40 * kSecond, "0:00:35", ""},
        {"edtEnd", "12.5", 5'250'000, 12'500'000, "0:00:07", ""},
        {"edtStart", "1:2x", 5'250'000, 12'500'000, "0:00:07",
         "\"1:2x\" is not a time: type hh:mm:ss.mmm, for example 00:01:30.500."},
        {"edtEnd", "00:00:41", 5'250'000, 12'500'000, "0:00:07",
         "The end must lie within the file (at most 00:00:40.000)."},
        {"edtStart", "00:00:20", 5'250'000, 12'500'000, "0:00:07",
         "The start must come before the end (00:00:12.500)."},
        {"edtEnd", "00:00:03", 5'250'000, 12'500'000, "0:00:07",
         "The end must come after the start (00:00:05.250)."},
        {"edtStart", "00:00:40", 5'250'000, 12'500'000, "0:00:07",
         "The start must lie before the end of the file (00:00:40.000)."},
        {"edtEnd", "0:30", 5'250'000, 30 * kSecond, "0:00:25", ""},
        {"edtStart", "0", 0, 30 * kSecond, "0:00:30", ""},
    };
    for (const auto& step : steps) {
        auto* field = dialog.findChild<QLineEdit*>(step.Field);
        ASSERT_TRUE(field->isEnabled()) << step.Field;
        field->selectAll();
        QTest::keyClicks(field, step.Typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog.Start(), step.Start) << step.Typed;
        EXPECT_EQ(dialog.End(), step.End) << step.Typed;
        EXPECT_EQ(Text("edtTrimLength"), step.Length) << step.Typed;
        EXPECT_EQ(Text("lblTimeMessage"), step.Message) << step.Typed;
        if (!*step.Message) {
            EXPECT_EQ(Text(step.Field),
                      PositionText(std::string_view(step.Field) == "edtStart" ? step.Start : step.End));
        }
    }

    // OK with a text that is no time stays open; corrected, it stores the range.
    auto* end = dialog.findChild<QLineEdit*>("edtEnd");
    end->setText("later");
    Press("btnOk");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text("lblTimeMessage"),
              "\"later\" is not a time: type hh:mm:ss.mmm, for example 00:01:30.500.");
    end->setText("00:00:20.000");
    Press("btnOk");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Job().TrimStart, 0);
    EXPECT_EQ(Job().TrimLength, 20 * kSecond);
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
    EXPECT_EQ(Text("edtStart"), "00:00:00.000");
    EXPECT_EQ(Text("edtEnd"), "00:00:40.000");
    EXPECT_EQ(Text("edtTrimLength"), "0:00:40");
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
    WaitForTheOpen();
    ui::Preview& player = Dialog().ThePreview();
    auto outlined = [&] {
        const Bitmap& picture = player.Snapshot();
        if (picture.Width() <= 0)
            return false;
        // On the left edge of the kept area: green, give or take the colour conversions of the display.
        const std::uint8_t* pixel = picture.Row(60) + 30 * 3;
        return pixel[0] < 48 && pixel[1] > 96 && pixel[1] < 160 && pixel[2] < 48;
    };
    EXPECT_TRUE(QTest::qWaitFor(outlined, 5000));
    auto* play = Dialog().findChild<QToolButton*>("imgbtnPlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }, 10000)) << "the end of the file";
    EXPECT_EQ(Text("lblPTS"), "Time:    00:00:00.000");
    EXPECT_EQ(Text("lblLength"), "Duration:    0:00:01") << "the file's length, also at its end";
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
    EXPECT_EQ(Text("lblError"), Dialog().ThePreview().LastError());
    EXPECT_FALSE(Text("lblError").empty());
    EXPECT_TRUE(Text("lblSourceName").empty());
    Press("btnOk");
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Job().TrimStart, kSecond);
    EXPECT_EQ(Job().TrimLength, 0);
}

} // namespace
} // namespace varno::test
