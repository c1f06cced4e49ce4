// The subtitle dialog: the menus open it, it lists the source's subtitle streams, its choice goes to the
// job's record and comes back, keeping is offered only for text subtitles and Matroska or MP4 outputs, a
// subtitle file beside a source added is chosen already, and its preview draws the text in the lower part
// of the picture while a cue lasts and nowhere else.
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "fixtures/subtitled_clip.h"
#include "jobs/job_profile.h"
#include "main_window_fixture.h"
#include "media/bitmap.h"
#include "ui/editing/subtitle_dialog.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_list.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace varno::test {
namespace {

constexpr std::int64_t kSecond = 1000000;

// 320 x 240, four seconds of the moving test picture.
MediaFileRecipe ClipRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Width = 320;
    video.Height = 240;
    video.Seconds = 4;
    recipe.Video = video;
    return recipe;
}

// One cue from 1 s to 2 s.
void WriteSubRip(const std::string& path)
{
    std::ofstream(path) << "1\n00:00:01,000 --> 00:00:02,000\nHELLO SUBTITLES\n\n";
}

// The picture's bytes, 24 bits a pixel, row after row.
struct Picture
{
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Bytes;
};

// How many pixels of rows [top, bottom) differ from `other` by more than a faint step.
int ChangedPixels(const Picture& one, const Picture& other, int top, int bottom)
{
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < one.Width; ++x) {
            int difference = 0;
            for (int c = 0; c < 3; ++c) {
                const std::size_t at = (static_cast<std::size_t>(y) * one.Width + x) * 3 + c;
                difference = std::max(difference, std::abs(one.Bytes[at] - other.Bytes[at]));
            }
            changed += difference > 24;
        }
    }
    return changed;
}

class SubtitleDialogTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
    }

    JobRecord& Job() { return Row().Record(); }
    ui::JobRow& Row() { return *dynamic_cast<ui::JobRow*>(Find<QTreeWidget>("lvFiles")->topLevelItem(0)); }

    // Opens the dialog on the first row from the Edit menu and waits for its preview to open.
    ui::SubtitleDialog& OpenDialog()
    {
        Find<QTreeWidget>("lvFiles")->setCurrentItem(Find<QTreeWidget>("lvFiles")->topLevelItem(0));
        mainWindow->findChild<QAction*>("mnuSubtitles")->trigger();
        EXPECT_NE(mainWindow->Subtitles(), nullptr);
        ui::SubtitleDialog& dialog = *mainWindow->Subtitles();
        EXPECT_TRUE(dialog.isVisible());
        WaitForOpen(dialog);
        return dialog;
    }
    // Until the file is open and the dialog has taken its open (which seeks back to where a new choice
    // found the preview).
    static void WaitForOpen(ui::SubtitleDialog& dialog)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ThePreview().File().FrameWidth > 0; }, 10000));
    }
    static QComboBox& Combo(ui::SubtitleDialog& dialog, const char* name)
    {
        return *dialog.findChild<QComboBox*>(name);
    }
    static QCheckBox& Keep(ui::SubtitleDialog& dialog)
    {
        return *dialog.findChild<QCheckBox*>("ckKeepSubtitles");
    }
    static void Press(ui::SubtitleDialog& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }

    // The picture the preview shows at `time`, paused there: the one whose time it is.
    static Picture ShownAt(ui::SubtitleDialog& dialog, std::int64_t time)
    {
        ui::Preview& preview = dialog.ThePreview();
        preview.Pause();
        preview.Seek(time);
        Picture picture;
        std::int64_t pts = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Bitmap& shown = preview.Snapshot(pts);
                if (shown.Width() == 0 || std::llabs(pts - time) > kSecond / 1000)
                    return false;
                picture.Width = shown.Width();
                picture.Height = shown.Height();
                picture.Bytes.clear();
                for (int y = 0; y < shown.Height(); ++y)
                    picture.Bytes.insert(picture.Bytes.end(), shown.Row(y), shown.Row(y) + shown.Width() * 3);
                return true;
            },
            10000))
            << "no picture at " << time << " but at " << pts << ", state "
            << static_cast<int>(preview.State()) << ", paused " << preview.Paused();
        return picture;
    }

    // A profile of the edition whose output is neither Matroska nor MP4.
    int OtherContainerCode()
    {
        for (int code = 0; code < 3000; ++code) {
            const JobProfile profile = ReadJobProfile(Settings(), FormatFile(), code);
            if (profile.HasSection && (profile.FileExt == "avi" || profile.FileExt == "wmv"))
                return code;
        }
        ADD_FAILURE() << "no AVI or WMV profile";
        return 1;
    }
};

// Both menus hold the one entry; a subtitle file beside the source is the job's already, shown in the
// list and chosen in the dialog; Cancel keeps the job as it was.
TEST_F(SubtitleDialogTest, TheMenusOpenTheDialogOnTheJobWithTheFileFoundBesideIt)
{
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, ClipRecipe());
    WriteSubRip(folder.File("clip.en.srt"));
    WriteSubRip(folder.File("other.srt"));
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(clip)}), 1);
    EXPECT_EQ(Job().Subtitles.Source, SubtitleSource::File);
    EXPECT_EQ(Job().Subtitles.File, folder.File("clip.en.srt"));
    EXPECT_TRUE(Job().Subtitles.FoundBeside);
    EXPECT_EQ(Row().text(ui::kSubtitlesColumn), "clip.en.srt");

    for (const char* menu : {"mnuEditMenu", "pmnuList"}) {
        QList<QAction*> items = mainWindow->findChild<QMenu*>(menu)->actions();
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction* item) {
            return item->objectName() == "mnuSubtitles";
        })) << menu;
    }
    ui::SubtitleDialog& dialog = OpenDialog();
    EXPECT_EQ(Combo(dialog, "cmbSubtitles").currentText(), "File");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edtSubtitleFile")->text().toStdString(),
              folder.File("clip.en.srt"));
    EXPECT_EQ(dialog.Choice(), Job().Subtitles);
    Combo(dialog, "cmbSubtitles").setCurrentIndex(0);
    Press(dialog, "btnCancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Job().Subtitles.File, folder.File("clip.en.srt"));
}

// What the dialog shows is stored by OK and shown again the next time; keeping is offered for text
// subtitles on Matroska and MP4 outputs only.
TEST_F(SubtitleDialogTest, TheChoiceGoesToTheJobAndComesBack)
{
    const std::string clip = folder.File("pictures.mkv");
    WriteSubtitledClip(clip, SubtitledClip{});
    WriteSubRip(folder.File("words.srt"));
    const std::string extension =
        ReadJobProfile(Settings(), FormatFile(), StoredFormatCode(Settings())).FileExt;
    ASSERT_TRUE(extension == "mp4" || extension == "mkv") << extension;
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(clip)}), 1);

    const struct
    {
        const char* Case;
        int Item; // 0 none, 1 the stream, 2 a file
        const char* Charset;
        bool MatroskaOrMp4;
        bool KeepOffered;
        SubtitleChoice Stored;
    } cases[] = {
        {"none", 0, "", true, false, {}},
        {"bitmap stream", 1, "", true, false, {SubtitleSource::Stream, 0, "", ""}},
        {"file kept",
         2,
         "CP1251",
         true,
         true,
         {SubtitleSource::File, 0, folder.File("words.srt"), "CP1251", true}},
        {"file on AVI", 2, "", false, false, {SubtitleSource::File, 0, folder.File("words.srt"), ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        if (!c.MatroskaOrMp4)
            Settings().WriteString("settings", "FormatCode", std::to_string(OtherContainerCode()));
        ui::SubtitleDialog& dialog = OpenDialog();
        ASSERT_EQ(dialog.Streams().size(), 1u);
        EXPECT_TRUE(dialog.Streams()[0].Bitmap);
        EXPECT_EQ(Combo(dialog, "cmbSubtitles").count(), 3);
        if (c.Item == 2) {
            Combo(dialog, "cmbSubtitles").setCurrentIndex(2);
            subtitleFileToChoose = folder.File("words.srt");
            Press(dialog, "btnBrowse");
            Combo(dialog, "cmbCharset").setCurrentIndex(Combo(dialog, "cmbCharset").findData(c.Charset));
        } else {
            Combo(dialog, "cmbSubtitles").setCurrentIndex(c.Item);
        }
        EXPECT_EQ(Keep(dialog).isEnabled(), c.KeepOffered);
        Keep(dialog).setChecked(true);
        Press(dialog, "btnOk");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Job().Subtitles, c.Stored);

        ui::SubtitleDialog& again = OpenDialog();
        EXPECT_EQ(again.Choice(), c.Stored);
        EXPECT_EQ(Keep(again).isChecked(), c.Stored.Keep);
        Press(again, "btnCancel");
    }
    EXPECT_EQ(Row().text(ui::kSubtitlesColumn), "words.srt");
}

// The preview burns the cue in at its time, in the lower part of the picture, and shows the pictures
// before and after it as they are.
TEST_F(SubtitleDialogTest, ThePreviewDrawsTheCueInTheLowerPartAtItsTimeOnly)
{
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, ClipRecipe());
    WriteSubRip(folder.File("clip.srt"));
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(clip)}), 1);
    ui::SubtitleDialog& dialog = OpenDialog();
    // Times of pictures (25 a second), so that only the picture sought matches.
    const std::int64_t times[] = {kSecond * 6 / 10, kSecond * 16 / 10, kSecond * 3};

    Combo(dialog, "cmbSubtitles").setCurrentIndex(0);
    WaitForOpen(dialog);
    std::vector<Picture> plain;
    for (const std::int64_t time : times)
        plain.push_back(ShownAt(dialog, time));
    Combo(dialog, "cmbSubtitles").setCurrentIndex(Combo(dialog, "cmbSubtitles").count() - 1);
    WaitForOpen(dialog);
    // The new choice opened the preview again where it was, at the last time.
    const Picture after = ShownAt(dialog, times[2]);
    const Picture during = ShownAt(dialog, times[1]);
    const Picture before = ShownAt(dialog, times[0]);
    ASSERT_EQ(during.Width, 320);
    ASSERT_EQ(during.Height, 240);

    const int third = during.Height / 3;
    EXPECT_GT(ChangedPixels(during, plain[1], 2 * third, during.Height), 200) << "the text is drawn";
    EXPECT_EQ(ChangedPixels(during, plain[1], 0, 2 * third), 0) << "nothing above the lower third";
    EXPECT_EQ(ChangedPixels(before, plain[0], 0, before.Height), 0) << "nothing before the cue";
    EXPECT_EQ(ChangedPixels(after, plain[2], 0, after.Height), 0) << "nothing after it";
    Press(dialog, "btnCancel");
}

} // namespace
} // namespace varno::test
