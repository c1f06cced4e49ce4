/*
 * Tests the file information window and the text helpers behind it. ShortSourceName keeps a path
 * of up to 45 characters whole; a longer path keeps its first and last 20 characters around an
 * ellipsis. The rate helpers turn a rational rate and a microsecond duration into the texts the
 * boxes show. The window tests open a fresh FileInfoWindow per source through ShowFor and read
 * boxes and labels by object name. They cover media fixtures, missing or damaged files, the Copy
 * button and opening the window from the job list's popup menu.
 */
#include "base/short_name.h"
#include "fixtures/media_fixtures.h"
#include "main_window_fixture.h"
#include "probe/info_text.h"
#include "ui/dialogs/file_info_texts.h"
#include "ui/dialogs/file_info_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>

namespace varno::test {
namespace {

using ui::FileInfoTexts;

TEST(FileInfoTexts, SourceNamesOfFortySixCharactersOrMoreLoseTheirMiddle)
{
    const std::string base45 = "/media/clips/" + std::string(28, 'a'); // 41 characters
    const struct
    {
        std::string Path;
        std::string Shown;
    } cases[] = {
        {base45 + ".mp4", base45 + ".mp4"}, // 45: whole
        {base45 + "b.mp4",
         "/media/clips/aaaaaaa…" + std::string(15, 'a') + "b.mp4"}, // 46: 20 first and 20 last kept
        {"/short.avi", "/short.avi"},
        {"/" + std::string(18, 'x') + "é" + std::string(30, 'y') + "ü" + std::string(10, 'z') + ".mkv",
         "/" + std::string(18, 'x') + "é…" + std::string(5, 'y') + "ü" + std::string(10, 'z') + ".mkv"},
    };
    // Characters are counted, not bytes. The last path has 65 characters, with é and ü one each,
    // so the first 20 end with é and the last 20 begin with five y's.
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(ShortSourceName(path), shown) << path;
}

TEST(FileInfoTexts, NumbersAreShownAsTheWindowWritesThem)
{
    const struct
    {
        AVRational Rate;
        std::int64_t Duration;
        const char* FrameRate;
        const char* TotalFrame;
    } cases[] = {
        {{25, 1}, 2000000, "25", "50"},
        {{30000, 1001}, 1000000, "29.97", "30"},
        {{24000, 1001}, 10000000, "23.976", "240"},
        {{10, 1}, 1049999, "10", "10"},
        {{-1, -1}, 1000000, "", ""},
        {{25, 1}, -1, "25", ""},
    };
    // The total frame is duration times rate, rounded: 1,000,000 µs at 30000/1001 is 29.97 frames,
    // shown as 30, and 1,049,999 µs at 10 is 10.49999, shown as 10. An invalid rate blanks both
    // texts; a negative duration blanks only the total.
    for (const auto& entry : cases) {
        // 30000/1001 is 29.97002… and shows as 29.97; 24000/1001 is 23.97602… and shows as 23.976.
        EXPECT_EQ(ui::FrameRateText(entry.Rate), entry.FrameRate) << entry.Rate.num << "/" << entry.Rate.den;
        EXPECT_EQ(ui::TotalFrameText(entry.Duration, entry.Rate), entry.TotalFrame)
            << entry.Rate.num << "/" << entry.Rate.den << " " << entry.Duration;
    }

    // The format is the text after "Audio: " up to the next comma or line end, so a trailing \r\n
    // is not kept. It is empty when there is no audio line.
    EXPECT_EQ(ui::AudioFormatFromReport("  Stream #0.1: Audio: aac (LC), 44100 Hz, stereo\r\n"), "aac (LC)");
    EXPECT_EQ(ui::AudioFormatFromReport("Stream #0.0: Video: mpeg4\nStream #0.1: Audio: pcm_s16le\n"),
              "pcm_s16le");
    EXPECT_EQ(ui::AudioFormatFromReport("Stream #0.0: Video: mpeg4\n"), "");
}

class FileInfoWindowTest : public MainWindowTest
{
protected:
    void SetUp() override { LoadMediaLibraries(); }

    ui::FileInfoWindow& ShowFor(const std::string& source)
    {
        // Each call replaces the window and destroys the previous one, so a reference from an
        // earlier call must not be kept.
        window = std::make_unique<ui::FileInfoWindow>(nullptr);
        window->PrepareShow(source);
        window->show();
        return *window;
    }

    std::string Box(const char* name) const
    {
        // A missing box records a failure and reads as empty, so one wrong name does not stop the
        // remaining checks.
        auto* box = window->findChild<QLineEdit*>(name);
        EXPECT_NE(box, nullptr) << name;
        return box ? box->text().toStdString() : std::string();
    }
    std::string Label(const char* name) const
    {
        auto* label = window->findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text().toStdString() : std::string();
    }

    MediaFixtures fixtures{folder};
    std::unique_ptr<ui::FileInfoWindow> window;
};

TEST_F(FileInfoWindowTest, CaptionsAreAsSpelled)
{
    ShowFor(fixtures.VideoWithAudio());
    EXPECT_EQ(window->windowTitle(), "File infomation");
    EXPECT_EQ(window->size(), QSize(ui::FileInfoWindow::kWidth, ui::FileInfoWindow::kHeight));
    std::vector<std::string> captions;
    for (const QLabel* label : window->findChildren<QLabel*>())
        captions.push_back(label->text().toStdString());
    for (const char* caption : {"File Name:", "Duration:", "Format:", "Resloution:", "Bit Rate:",
                                "Frame Rate:", "Total Frame:", "Sample Rate:", "Channel:"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    EXPECT_EQ(window->findChild<QGroupBox*>("grpVideo")->title(), "Video ");
    EXPECT_EQ(window->findChild<QGroupBox*>("grpAudio")->title(), "Audio");
    EXPECT_EQ(window->findChild<QPushButton*>("btn1")->text(), "&Ok");
    for (const QLineEdit* box : window->findChildren<QLineEdit*>())
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
}

struct FixtureCase
{
    const char* Name;
    // Pointer to the fixture method that makes the file, called as (fixtures.*entry.Make)().
    std::string (MediaFixtures::*Make)();
    // Resolution, bit rate known, frame rate, total frame, audio format, sample rate, channels, duration.
    const char* Resolution;
    const char* FrameRate;
    const char* TotalFrame;
    const char* AudioFormat;
    const char* SampleRate;
    const char* Channel;
    // Null when the length is not fixed; the test then checks only that the label has the seven
    // characters of the 0:00:00 form.
    const char* Duration;
};

TEST_F(FileInfoWindowTest, ShowsTheFirstVideoAndTheFirstAudioStream)
{
    const FixtureCase cases[] = {
        {"video only", &MediaFixtures::OddFrameSize, "161x121", "10", "10", "", "", "", "0:00:01"},
        {"audio only", &MediaFixtures::AudioOnly, "", "", "", "pcm_s16le", "22050", "1", "0:00:02"},
        {"two audio streams", &MediaFixtures::TwoAudioStreams, "176x144", "25", "50", "aac", "44100", "2",
         nullptr},
        {"NTSC rate", &MediaFixtures::NtscRate, "320x240", "29.97", "30", "mp2", "48000", "2", nullptr},
    };
    for (const FixtureCase& entry : cases) {
        const std::string source = (fixtures.*entry.Make)();
        ShowFor(source);
        EXPECT_EQ(Label("lblSourceName"), ShortSourceName(source)) << entry.Name;
        EXPECT_EQ(Box("edtResloution"), entry.Resolution) << entry.Name;
        EXPECT_EQ(Box("edtFrameRate"), entry.FrameRate) << entry.Name;
        EXPECT_EQ(Box("edtTotalFrame"), entry.TotalFrame) << entry.Name;
        // rfind at position 0 checks that the box starts with the expected format, which allows
        // text after it, such as aac (LC). An empty expectation always matches.
        EXPECT_EQ(Box("edtAudioForamt").rfind(entry.AudioFormat, 0), 0u)
            << entry.Name << ": " << Box("edtAudioForamt");
        EXPECT_EQ(Box("edtSampleRate"), entry.SampleRate) << entry.Name;
        EXPECT_EQ(Box("edtChannel"), entry.Channel) << entry.Name;
        EXPECT_FALSE(Box("edtFormat").empty()) << entry.Name;
        // The audio bit rate box is filled exactly when an audio format is expected.
        EXPECT_EQ(Box("edtAudioBitRate").empty(), std::string(entry.AudioFormat).empty()) << entry.Name;
        if (entry.Duration)
            EXPECT_EQ(Label("lblFileLength"), entry.Duration) << entry.Name;
        else
            EXPECT_EQ(Label("lblFileLength").size(), std::string("0:00:00").size()) << entry.Name;
    }
}

TEST_F(FileInfoWindowTest, CopyPutsTheProbesWholeReportOnTheClipboard)
{
    const std::string source = fixtures.TwoAudioStreams();
    ShowFor(source);
    QTest::mouseClick(window->findChild<QPushButton*>("btnCopy"), Qt::LeftButton);

    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(source));
    const std::string report = PlainInfoText(probe.GetInfoText());
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_NE(report.find("ger"), std::string::npos) << "both audio streams are in the report";
}

TEST_F(FileInfoWindowTest, AVanishedOrDamagedSourceShowsWhatTheProbeCouldRead)
{
    // The file is written and then removed, so the path names a real folder but a file that is not
    // there.
    const std::string gone = folder.File("gone.avi");
    WriteTextFile(gone, "");
    std::filesystem::remove(gone);
    for (const std::string& source :
         {gone, fixtures.TruncatedAvi(), fixtures.TruncatedMp4(), fixtures.TextAsAvi(), fixtures.Empty()}) {
        ShowFor(source);
        EXPECT_EQ(Label("lblSourceName"), ShortSourceName(source)) << source;
        // For a source the probe cannot read, the report holds the reason instead. Clicking Copy
        // on each source must also go through.
        EXPECT_FALSE(window->Shown().Report.empty()) << source << ": the report or the reason it failed";
        QTest::mouseClick(window->findChild<QPushButton*>("btnCopy"), Qt::LeftButton);
    }
    ShowFor(gone);
    for (const char* box : {"edtFormat", "edtResloution", "edtBitRate", "edtFrameRate", "edtTotalFrame",
                            "edtAudioForamt", "edtAudioBitRate", "edtSampleRate", "edtChannel"})
        EXPECT_EQ(Box(box), "") << box;
    EXPECT_EQ(Label("lblFileLength"), "");
}

TEST_F(FileInfoWindowTest, VideoInfomationOpensTheWindowForTheSelectedJob)
{
    // Output names are worked out into a folder of the test, not the user's home.
    WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
    ui::MainWindow& main = Show();
    const std::string first = fixtures.VideoWithAudio();
    const std::string second = fixtures.OddFrameSize();
    ASSERT_EQ(AddAndWait(main, {QString::fromStdString(first), QString::fromStdString(second)}), 2);
    auto* jobs = Find<QTreeWidget>("lvFiles");
    // The second row is OddFrameSize, which shows as 161x121 in the earlier test, so that value in
    // the box ties the window to the selected job.
    jobs->setCurrentItem(jobs->topLevelItem(1));
    jobs->topLevelItem(1)->setSelected(true);

    auto* popup = Find<QMenu>("pmnuList");
    // aboutToShow is emitted as before a popup, so the menu's actions are set for the current
    // selection before the enabled check.
    emit popup->aboutToShow();
    QAction* information = main.findChild<QAction*>("pmnuInformation");
    ASSERT_TRUE(information->isEnabled());
    std::string shown;
    bool modal = false;
    // Triggering the action shows the window modally and does not return until it closes. This
    // zero-time timer runs inside that modal wait, reads the window, then accepts it.
    QTimer::singleShot(0, &main, [&] {
        ui::FileInfoWindow& info = main.FileInformation();
        modal = info.isVisible() && info.isModal();
        shown = info.findChild<QLineEdit*>("edtResloution")->text().toStdString();
        info.accept();
    });
    information->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown, "161x121");
}

} // namespace
} // namespace varno::test
