/*
 * Tests the progress window of a conversion run in two layers. TextsOfProgress turns one report,
 * the task count, the job's first report and the time watched since it into the shown figures:
 * percent, times, size, counter, speed and time left. A fixture then builds the real window over a
 * temporary settings file, a recording prompter and desktop, and a frame source the test switches
 * on. Those tests check its reset on each show, its layout under long values, pause mirroring,
 * snapshot files, notice links and notice rotation.
 */
#include "devices/recording_desktop.h"
#include "devices/recording_prompter.h"
#include "snapshot_kinds.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"
#include "ui/dialogs/progress_texts.h"
#include "ui/dialogs/progress_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// Worked figures: 12.5 of 50 s is 25 %, 1'234'567 bytes read as 1234 kb (thousands, cut down), the
// zero-based task 1 of 3 counts as [2/3], and 18.75 s left shows as 18 s.
TEST(ProgressTexts, FiguresOfOneReport)
{
    ProgressInfo first;
    first.CurrentDuration = 2'500'000;
    ProgressInfo info;
    info.TaskIndex = 1;
    info.CurrentDuration = 12'500'000;
    info.TotalDuration = 50'000'000;
    info.CurrentSize = 1'234'567;
    info.FPS = 42;
    // 10 s converted in the 5 s watched: the 37.5 s left take 18.75 s.
    const ui::ProgressTexts texts = ui::TextsOfProgress(info, 3, {first, 5'000'000});
    EXPECT_EQ(texts.Percent, 25);
    EXPECT_EQ(texts.Time, "00:00:12.500");
    // The length drops the milliseconds and shows the hours with one digit.
    EXPECT_EQ(texts.Length, "0:00:50");
    EXPECT_EQ(texts.Size, "1234 kb");
    EXPECT_EQ(texts.Counter, "[2/3]");
    EXPECT_EQ(texts.Speed, "42 fps");
    EXPECT_EQ(texts.Remaining, "0:00:18 left");

    // Without an output time, and below with a length of -1 for unknown, the percent is 0; the
    // empty braces give no first report and nothing watched.
    info.CurrentDuration = 10'000'000'000'000'000; // no output time yet
    EXPECT_EQ(ui::TextsOfProgress(info, 3, {}).Percent, 0);
    info.TotalDuration = -1;
    EXPECT_EQ(ui::TextsOfProgress(info, 3, {}).Percent, 0);
}

// Speed comes from the engine's fps when it gives one, and time left needs a known length, an
// output time and at least a second watched; in "measured", 4 s were converted in 4 s watched, so
// the 55.2 s still to do show as 0:00:55. kNoOutputTimeYet is the current time that the last case
// treats as no output time yet.
TEST(ProgressTexts, SpeedTimeLeftAndLengthAreShownOnlyWhenTheyMeanSomething)
{
    constexpr std::int64_t kNoOutputTimeYet = 10'000'000'000'000'000;
    const struct
    {
        const char* Situation;
        int Fps;
        std::int64_t Current, Total, FirstCurrent, Watched;
        const char *Speed, *Remaining, *Length;
    } cases[] = {
        {"the job's first report", 0, 800'000, 60'000'000, 800'000, 0, "", "", "0:01:00"},
        {"under a second watched", 0, 1'500'000, 60'000'000, 800'000, 700'000, "", "", "0:01:00"},
        {"measured", 25, 4'800'000, 60'000'000, 800'000, 4'000'000, "25 fps", "0:00:55 left", "0:01:00"},
        {"unknown length", 25, 4'800'000, -1, 800'000, 4'000'000, "25 fps", "", "Unknown"},
        {"no output time yet", 25, kNoOutputTimeYet, 60'000'000, kNoOutputTimeYet, 4'000'000, "25 fps", "",
         "0:01:00"},
    };
    for (const auto& c : cases) {
        ProgressInfo first;
        first.CurrentDuration = c.FirstCurrent;
        ProgressInfo info;
        // A frame count is set in every case, yet with no engine fps and under a second watched no
        // speed is shown.
        info.Frame = 1330;
        info.FPS = c.Fps;
        info.CurrentDuration = c.Current;
        info.TotalDuration = c.Total;
        const ui::ProgressTexts texts = ui::TextsOfProgress(info, 1, {first, c.Watched});
        EXPECT_EQ(texts.Speed, c.Speed) << c.Situation;
        EXPECT_EQ(texts.Remaining, c.Remaining) << c.Situation;
        EXPECT_EQ(texts.Length, c.Length) << c.Situation;
    }
}

// A job reports every half second; the engine has no rate of its own for sound alone, nor before its
// first second: the window's clock gives one from a second of watching on, for every job that lasts.
TEST(ProgressTexts, EveryJobWatchedOverASecondShowsItsSpeed)
{
    // Six reports half a second apart that leave FPS unset: the pictures job adds 50 frames per
    // report, giving 100 fps, and the sound job adds 2 s of output per 0.5 s, shown as 4.0x.
    const struct
    {
        const char* Job;
        int FramesPerReport;
        const char* Speed; // from the second report on
    } jobs[] = {
        {"pictures", 50, "100 fps"},
        {"sound alone", 0, "4.0x"},
    };
    for (const auto& job : jobs) {
        std::vector<ProgressInfo> reports;
        for (int report = 1; report <= 6; ++report) {
            ProgressInfo info;
            info.Frame = job.FramesPerReport * report;
            info.CurrentDuration = 2'000'000LL * report;
            info.TotalDuration = 12'000'000;
            info.CurrentSize = 20'000LL * report;
            reports.push_back(info);
        }
        // Each report is watched index × 0.5 s after the first, so indexes 0 and 1 show no speed
        // and index 2, at exactly 1 s, is the first to show one.
        for (std::size_t index = 0; index < reports.size(); ++index) {
            const std::int64_t watched = 500'000LL * static_cast<std::int64_t>(index);
            const ui::ProgressTexts texts =
                ui::TextsOfProgress(reports[index], 1, {reports.front(), watched});
            EXPECT_EQ(texts.Speed, watched < 1'000'000 ? "" : job.Speed)
                << job.Job << ", " << watched << " µs";
            // 20'000 bytes per report read as 20 kb each.
            EXPECT_EQ(texts.Size, std::to_string(20 * (index + 1)) + " kb") << job.Job;
        }
    }
}

// Builds one ProgressWindow over a temporary settings file, a recording prompter and desktop, and
// a frame that only becomes available once a test sets frameArrived.
class ProgressWindowTest : public ::testing::Test
{
protected:
    ProgressWindowTest()
    {
        frame.Row(0)[0] = 255;
        notices = {{"Try the new version", "https://notices.example.invalid/notice"}};
    }

    // Creates the window on first use; its frame and notice callbacks capture this, so later
    // changes to frameArrived and notices reach the window without rebuilding it.
    ui::ProgressWindow& Window()
    {
        if (!window) {
            window = std::make_unique<ui::ProgressWindow>(
                ui::ProgressWindowServices{component, settings, prompter, desktop,
                                           [this] { return frameArrived ? &frame : nullptr; },
                                           [this]() -> const std::vector<Notice>& { return notices; },
                                           "Varno ZUNE Video Converter",
                                           [] {
                                               // The version is asked through a function; the
                                               // notice tests expect it after the title in every
                                               // opened address.
                                               return std::string("1.700");
                                           }},
                nullptr);
        }
        return *window;
    }

    // Looks a child widget up by object name; Window() must have run first, since window is
    // dereferenced without a check, and a wrong name gives nullptr.
    template <class Widget>
    Widget* Find(const char* name)
    {
        return window->findChild<Widget*>(QString::fromLatin1(name));
    }

    // Declared first so the folder exists before the settings file inside it is opened.
    TempFolder folder;
    IniFile settings{folder.File("settings.ini")};
    RecordingPrompter prompter;
    RecordingDesktop desktop;
    ConvertComponent component;
    Bitmap frame{64, 36};
    // Off until a test sets it, so the frame source gives nullptr and the preview has no picture.
    bool frameArrived = false;
    std::vector<Notice> notices;
    // Declared last so the window is destroyed before the objects passed to it.
    std::unique_ptr<ui::ProgressWindow> window;
};

// A second ShowForRun resets the progress bar to 0 and the open-folder box to checked, while the
// shut-down box stays as the user left it.
TEST_F(ProgressWindowTest, EachShowResetsTheRunButKeepsTheShutDownChoice)
{
    ui::ProgressWindow& progress = Window();
    progress.ShowForRun();
    EXPECT_EQ(progress.size(), QSize(450, 490));
    EXPECT_EQ(progress.windowTitle(), "Progress");
    Find<QCheckBox>("ckOpen")->setChecked(false);
    Find<QCheckBox>("ckShutDown")->setChecked(true);
    Find<QProgressBar>("progbarFile")->setValue(60);
    progress.close();

    progress.ShowForRun();
    EXPECT_TRUE(progress.OpenFolderAfterRun());
    EXPECT_TRUE(progress.ShutDownAfterRun());
    EXPECT_EQ(Find<QProgressBar>("progbarFile")->value(), 0);
    // With frameArrived off, the preview is a plain fill of one colour.
    EXPECT_EQ(progress.PreviewPicture().pixelColor(5, 5), QColor(166, 202, 240)) << "no frame yet";
    progress.close();
}

// Feeds values far beyond normal and a 71-character output name, then checks that the window keeps
// its size and that the twelve visible text labels stay inside it without overlapping.
TEST_F(ProgressWindowTest, LongNamesAndFiguresStayInsideTheirOwnPlaces)
{
    ui::ProgressWindow& progress = Window();
    progress.ShowForRun();
    ProgressInfo info;
    info.Frame = 987654321;
    info.FPS = 1234567890;
    info.CurrentSize = 9'000'000'000'000'000;
    info.CurrentDuration = 8'000'000'000'000'000;
    info.TotalDuration = 9'000'000'000'000'000;
    progress.ShowProgress(info, "/media/" + std::string(60, 'W') + ".mkv");
    // Lets the layout settle so the label geometries read below are the ones drawn.
    QApplication::processEvents();
    EXPECT_EQ(progress.size(), QSize(450, 490));

    std::vector<QLabel*> labels;
    for (QLabel* label : progress.findChildren<QLabel*>()) {
        // Only labels that are shown and carry text count; the preview label is left out by name.
        if (label->isVisible() && !label->text().isEmpty() && label->objectName() != "imgPreview")
            labels.push_back(label);
    }
    ASSERT_EQ(labels.size(), 12u) << "six captions and six values";
    for (std::size_t a = 0; a < labels.size(); ++a) {
        EXPECT_TRUE(progress.rect().contains(labels[a]->geometry())) << labels[a]->objectName().toStdString();
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
            EXPECT_FALSE(labels[a]->geometry().intersects(labels[b]->geometry()))
                << labels[a]->text().toStdString() << " / " << labels[b]->text().toStdString();
        }
    }
    auto* file = Find<QLabel>("lblOutput");
    EXPECT_EQ(file->text().toStdString(), "/media/" + std::string(60, 'W') + ".mkv")
        << "the whole name, its middle left out where it is drawn";
    EXPECT_EQ(file->toolTip(), file->text()) << "a name too long for its place is in the tooltip";
    progress.close();
}

// ShowForRun reports false first, so the expected list starts with false before the pause and the
// resume.
TEST_F(ProgressWindowTest, PauseAndResumeAreMirroredOnTheMainWindow)
{
    ui::ProgressWindow& progress = Window();
    std::vector<bool> mirrored;
    progress.onPauseChanged = [&](bool paused) {
        mirrored.push_back(paused);
    };
    progress.ShowForRun();
    Find<QPushButton>("btnPause")->click();
    // Only one of the two buttons is enabled at a time.
    EXPECT_FALSE(Find<QPushButton>("btnPause")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnResume")->isEnabled());
    Find<QPushButton>("btnResume")->click();
    EXPECT_TRUE(Find<QPushButton>("btnPause")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnResume")->isEnabled());
    EXPECT_EQ(mirrored, (std::vector<bool>{false, true, false}));
    progress.close();
}

// Each case rewrites the settings and saves one snapshot into an emptied folder: snapBmp=1 with
// snapJpg=0 gives a full and a small bitmap, while snapBmp=2, snapJpg=1 and snapSmallSize=0 give
// one full JPEG.
TEST_F(ProgressWindowTest, SnapshotFilesFollowTheirSettings)
{
    const std::string snapshots = folder.File("snaps");
    struct Case
    {
        const char* Settings;
        std::multiset<std::string> Files;
    };
    const Case cases[] = {
        {"snapBmp=1\nsnapJpg=0\n", {"full.bmp", "small.bmp"}},
        {"snapBmp=2\nsnapJpg=1\nsnapSmallSize=0\n", {"full.jpg"}},
    };
    ui::ProgressWindow& progress = Window();
    // Makes the frame source return the frame, so RefreshPreview has a picture to save.
    frameArrived = true;
    progress.ShowForRun();
    progress.RefreshPreview();
    for (const Case& test : cases) {
        // Emptied so the check sees only this case's files.
        std::filesystem::remove_all(snapshots);
        // The window is built once, so SaveSnapshot must read the settings at each call for the
        // second case to differ.
        WriteTextFile(settings.Path(), "[settings]\nSnapOutPutDir=" + snapshots + "\n" + test.Settings);
        progress.SaveSnapshot();
        EXPECT_EQ(SnapshotKinds(snapshots), test.Files) << test.Settings;
    }
    progress.close();
}

// A snapshot folder that cannot be created under /proc makes the window tell the user, save into
// videoconverter under the home folder and store that folder as the new setting.
TEST_F(ProgressWindowTest, ASnapshotFolderThatCannotBeMadeFallsBackToTheDefaultFolder)
{
    // Points the home folder at the temporary folder so the fallback folder is made there.
    const ScopedHome home(folder.Path());
    WriteTextFile(settings.Path(), "[settings]\nSnapOutPutDir=/proc/varno-snaps\nsnapJpg=0\n");
    ui::ProgressWindow& progress = Window();
    frameArrived = true;
    progress.ShowForRun();
    progress.SaveSnapshot();
    progress.close();

    const std::string fallback = folder.File("videoconverter");
    // Exactly one prompt, with its text as the window builds it.
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{
                                    "Cannot create output directory:/proc/varno-snaps.It will create default "
                                    "directory " +
                                    fallback + "!"});
    EXPECT_EQ(SnapshotKinds(fallback), (std::multiset<std::string>{"full.bmp", "small.bmp"}));
    EXPECT_EQ(settings.ReadString("settings", "SnapOutPutDir", ""), fallback) << "kept for later snapshots";
}

TEST_F(ProgressWindowTest, ANoticeOpensOnlyAWebAddressWithTitleAndVersion)
{
    ui::ProgressWindow& progress = Window();
    progress.ShowForRun();
    const struct
    {
        const char* Address;
        const char* Opened; // nullptr: nothing is opened
    } cases[] = {
        {"https://notices.example.invalid/notice",
         "https://notices.example.invalid/notice?Varno ZUNE Video Converter 1.700"},
        {"http://example.invalid/a", "http://example.invalid/a?Varno ZUNE Video Converter 1.700"},
        {"file:///tmp/notes", nullptr},
        {"file:///usr/share/http/run.desktop", nullptr},
        {"javascript:http", nullptr},
        {"www.example.invalid/http", nullptr},
        {"HTTPS://example.invalid", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Cleared so each case sees only its own opening.
        desktop.urls.clear();
        notices = {{"Notice", c.Address}};
        // PickNotice makes the single listed notice current before the click.
        progress.PickNotice();
        progress.NoticeClicked();
        EXPECT_EQ(desktop.urls, c.Opened ? std::vector<std::string>{c.Opened} : std::vector<std::string>{})
            << c.Address;
    }
    // An empty list leaves the text and makes no address current.
    notices.clear();
    progress.PickNotice();
    progress.NoticeClicked();
    EXPECT_TRUE(desktop.urls.empty());
    progress.close();
}

// The first notice's text shows on opening, and a 10 s timer named tmr1 rotates the notices while
// the window is open.
TEST_F(ProgressWindowTest, NoticesRotateEveryTenSecondsAndShowAsPlainText)
{
    ui::ProgressWindow& progress = Window();
    progress.ShowForRun();
    auto* memo = Find<QPlainTextEdit>("mem1");
    EXPECT_EQ(memo->toPlainText(), "Try the new version");
    auto* rotation = Find<QTimer>("tmr1");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->interval(), 10000);
    EXPECT_TRUE(rotation->isActive());

    const std::string markup = "<b>Bold</b> <a href=\"https://example.invalid\">link</a> &amp;";
    notices = {{markup, "https://example.invalid/next"}};
    // A 1 ms interval lets QTRY_COMPARE see the next rotation without a ten-second wait; the
    // markup must appear as typed, not rendered.
    rotation->setInterval(1);
    QTRY_COMPARE(memo->toPlainText(), QString::fromStdString(markup));
    // A click on the text area opens the current notice's address, here the replaced one.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(desktop.urls,
              std::vector<std::string>{"https://example.invalid/next?Varno ZUNE Video Converter 1.700"});
    progress.close();
}

} // namespace
} // namespace varno::test
