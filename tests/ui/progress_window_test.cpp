#include "recording_desktop.h"
#include "support/recording_prompter.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"
#include "ui/progress_texts.h"
#include "ui/progress_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(ProgressTexts, LongCaptionsKeepTheirStartAndExtension)
{
    const std::string fifty = "/media/" + std::string(39, 'a') + ".avi";
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(ui::ShortenForLabel(fifty), fifty);
    const std::string fiftyOne = "/media/" + std::string(40, 'b') + ".avi";
    EXPECT_EQ(ui::ShortenForLabel(fiftyOne), fiftyOne.substr(0, 44) + ".." + ".avi");
    // Characters, not bytes: 50 two-byte letters are shown whole, and a cut never splits one.
    std::string greek;
    for (int i = 0; i < 45; ++i)
        greek += "\u03b1";
    EXPECT_EQ(ui::ShortenForLabel("/v/" + greek + ".m"), "/v/" + greek + ".m");
    const std::string longer = "/v/" + greek + "\u03b2.mp4";
    std::string expected = "/v/";
    for (int i = 0; i < 41; ++i)
        expected += "\u03b1";
    EXPECT_EQ(ui::ShortenForLabel(longer), expected + "...mp4");
}

TEST(ProgressTexts, FiguresOfOneReport)
{
    TProgressInfo info;
    info.TaskIndex = 1;
    info.CurrentDuration = 12'500'000;
    info.TotalDuration = 50'000'000;
    info.CurrentSize = 1'234'567;
    info.FPS = 42;
    const ui::ProgressTexts texts = ui::TextsOfProgress(info, 3, 5'000'000);
    EXPECT_EQ(texts.Percent, 25);
    EXPECT_EQ(texts.Time, "12 Second");
    EXPECT_EQ(texts.Length, "50 Second");
    EXPECT_EQ(texts.Size, "1234 kb");
    EXPECT_EQ(texts.Counter, "[2/3]");
    EXPECT_EQ(texts.Speed, "42 fps");
    EXPECT_EQ(texts.Remaining, "0:00:15 left");

    info.CurrentDuration = 10'000'000'000'000'000; // no output time yet
    EXPECT_EQ(ui::TextsOfProgress(info, 3, 1000).Percent, 0);
    info.TotalDuration = -1;
    EXPECT_EQ(ui::TextsOfProgress(info, 3, 1000).Percent, 0);
}

class ProgressWindowTest : public ::testing::Test
{
protected:
    ProgressWindowTest()
    {
        frame.Row(0)[0] = 255;
        notices = {{"Try the new version", "https://www.varnosoft.com/notice"}};
    }

    ui::TfrmProgress& Window()
    {
        if (!window) {
            window = std::make_unique<ui::TfrmProgress>(
                ui::ProgressWindowServices{component, settings, prompter, desktop,
                                           [this] { return frameArrived ? &frame : nullptr; },
                                           [this]() -> const std::vector<ui::TAdInfo>& { return notices; },
                                           "Varno ZUNE Video Converter",
                                           [] {
                                               return std::string("1.700");
                                           }},
                nullptr);
        }
        return *window;
    }

    template <class Widget>
    Widget* Find(const char* name)
    {
        return window->findChild<Widget*>(QString::fromLatin1(name));
    }

    TempFolder folder;
    IniFile settings{folder.File("settings.ini")};
    RecordingPrompter prompter;
    RecordingDesktop desktop;
    TConvertComponent component;
    Bitmap frame{64, 36};
    bool frameArrived = false;
    std::vector<ui::TAdInfo> notices;
    std::unique_ptr<ui::TfrmProgress> window;
};

TEST_F(ProgressWindowTest, EachShowResetsTheRunButKeepsTheShutDownChoice)
{
    ui::TfrmProgress& progress = Window();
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
    EXPECT_EQ(progress.PreviewPicture().pixelColor(5, 5), QColor(166, 202, 240)) << "no frame yet";
    progress.close();
}

TEST_F(ProgressWindowTest, PauseAndResumeAreMirroredOnTheMainWindow)
{
    ui::TfrmProgress& progress = Window();
    std::vector<bool> mirrored;
    progress.onPauseChanged = [&](bool paused) {
        mirrored.push_back(paused);
    };
    progress.ShowForRun();
    Find<QPushButton>("btnPause")->click();
    EXPECT_FALSE(Find<QPushButton>("btnPause")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnResume")->isEnabled());
    Find<QPushButton>("btnResume")->click();
    EXPECT_TRUE(Find<QPushButton>("btnPause")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnResume")->isEnabled());
    EXPECT_EQ(mirrored, (std::vector<bool>{false, true, false}));
    progress.close();
}

TEST_F(ProgressWindowTest, SnapshotFilesFollowTheirSettings)
{
    const std::string snapshots = folder.File("snaps");
    struct Case
    {
        const char* Settings;
        std::vector<const char*> Files;
    };
    const Case cases[] = {
        {"snapBmp=1\nsnapJpg=0\n", {"Snapshot_full.bmp", "Snapshot_small.bmp"}},
        {"snapBmp=2\nsnapJpg=1\nsnapSmallSize=0\n", {"Snapshot_full.jpg"}},
    };
    ui::TfrmProgress& progress = Window();
    frameArrived = true;
    progress.ShowForRun();
    progress.RefreshPreview();
    for (const Case& test : cases) {
        std::filesystem::remove_all(snapshots);
        WriteTextFile(settings.Path(), "[settings]\nSnapOutPutDir=" + snapshots + "\n" + test.Settings);
        progress.SaveSnapshot();
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(snapshots))
            written.push_back(entry.path().filename().string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, std::vector<std::string>(test.Files.begin(), test.Files.end())) << test.Settings;
    }
    progress.close();
}

TEST_F(ProgressWindowTest, ASnapshotFolderThatCannotBeMadeFallsBackToTheDefaultFolder)
{
    const ScopedHome home(folder.Path());
    WriteTextFile(settings.Path(), "[settings]\nSnapOutPutDir=/proc/varno-snaps\nsnapJpg=0\n");
    ui::TfrmProgress& progress = Window();
    frameArrived = true;
    progress.ShowForRun();
    progress.SaveSnapshot();
    progress.close();

    const std::string fallback = folder.File("videoconverter");
    EXPECT_EQ(prompter.Texts(), std::vector<std::string>{
                                    "Cannot create output directory:/proc/varno-snaps.It will create default "
                                    "directory " +
                                    fallback + "!"});
    EXPECT_TRUE(std::filesystem::exists(fallback + "/Snapshot_full.bmp"));
    EXPECT_TRUE(std::filesystem::exists(fallback + "/Snapshot_small.bmp"));
    EXPECT_EQ(settings.ReadString("settings", "SnapOutPutDir", ""), fallback) << "kept for later snapshots";
}

TEST_F(ProgressWindowTest, ANoticeOpensItsAddressWithTitleAndVersion)
{
    ui::TfrmProgress& progress = Window();
    progress.ShowForRun();
    progress.NoticeClicked();
    EXPECT_EQ(desktop.urls,
              std::vector<std::string>{"https://www.varnosoft.com/notice?Varno ZUNE Video Converter 1.700"});
    notices = {{"Local notice", "file:///tmp/notes"}};
    progress.PickNotice();
    progress.NoticeClicked();
    EXPECT_EQ(desktop.urls.size(), 1u) << "an address without http does nothing";
    progress.close();
}

} // namespace
} // namespace varno::test
