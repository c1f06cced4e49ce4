// The effect and watermark dialog: what it shows of a job, what OK, Clear Image and Reset store, and its
// preview, which is the renderer's picture of the values on screen, also while paused.
#include "devices/null_display_surface.h"
#include "devices/null_sound_output.h"
#include "fixtures/media_fixtures.h"
#include "main_window_fixture.h"
#include "render/crop_outline.h"
#include "render/render_frame.h"
#include "ui/effect_dialog.h"
#include "ui/job_list.h"
#include "ui/main_preview.h"
#include "ui/still_picture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>
#include <filesystem>

namespace varno::test {
namespace {

// vga.avi: 640 x 480, one second.
MediaFileRecipe VgaRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Width = 640;
    video.Height = 480;
    video.Seconds = 1;
    recipe.Video = video;
    return recipe;
}

class EffectDialogTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
    }

    // Lists `path` and opens the dialog on it from the Edit menu.
    ui::EffectDialog& OpenOn(const std::string& path)
    {
        if (!mainWindow) {
            Show();
            EXPECT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(path)}), 1);
        }
        mainWindow->findChild<QAction*>("mnuEffect")->trigger();
        EXPECT_NE(mainWindow->Effects(), nullptr);
        ui::EffectDialog& dialog = *mainWindow->Effects();
        // The open's outcome arrives as an event.
        QTest::qWaitFor([&] { return dialog.PreviewPlayer().State() != PlayState::Opening; }, 10000);
        QApplication::processEvents();
        return dialog;
    }
    JobRecord& Job()
    {
        return dynamic_cast<ui::JobRow*>(Find<QTreeWidget>("lvFiles")->topLevelItem(0))->Record();
    }
    static QSlider& SliderOf(ui::EffectDialog& dialog, const char* name)
    {
        return *dialog.findChild<QSlider*>(name);
    }
    static std::string EditOf(ui::EffectDialog& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(name)->text().toStdString();
    }
    static void Press(ui::EffectDialog& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }
    static bool WaitForPictures(ui::EffectDialog& dialog)
    {
        return QTest::qWaitFor([&] { return dialog.PreviewPlayer().Position() > 0; }, 10000);
    }

    MediaFixtures media{folder};
};

TEST_F(EffectDialogTest, TextSlidersAtFiftyAndTwentyFiveOnAVgaSourceStoreItsPixelsAndComeBack)
{
    const std::string vga = folder.File("vga.avi");
    WriteMediaFile(vga, VgaRecipe());
    ui::EffectDialog& dialog = OpenOn(vga);
    EXPECT_EQ(dialog.size(), QSize(786, 605));
    EXPECT_EQ(dialog.findChild<QTabWidget*>()->tabText(dialog.findChild<QTabWidget*>()->currentIndex()),
              "Add Image");
    EXPECT_TRUE(mainWindow->Preview().Stopped());
    ASSERT_TRUE(WaitForPictures(dialog));
    dialog.findChild<QPlainTextEdit*>("edtFont")->setPlainText("Varno");
    SliderOf(dialog, "trcTextHoriz").setValue(50);
    SliderOf(dialog, "trcTextVert").setValue(25);
    EXPECT_EQ(EditOf(dialog, "edtTextHoriz"), "50");
    Press(dialog, "btnOk");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Job().Edits.Text.Text, "Varno");
    EXPECT_EQ(Job().Edits.Text.X, 320);
    EXPECT_EQ(Job().Edits.Text.Y, 120);
    EXPECT_EQ(Job().TextHorzPos, 50);
    EXPECT_EQ(Job().TextVertPos, 25);

    ui::EffectDialog& again = OpenOn(vga);
    EXPECT_EQ(SliderOf(again, "trcTextHoriz").value(), 50);
    EXPECT_EQ(SliderOf(again, "trcTextVert").value(), 25);
    EXPECT_EQ(EditOf(again, "edtTextHoriz"), "50");
    EXPECT_EQ(EditOf(again, "edtTextVert"), "25");
    EXPECT_EQ(again.findChild<QPlainTextEdit*>("edtFont")->toPlainText(), "Varno");
    // Cancel changes nothing.
    SliderOf(again, "trcTextHoriz").setValue(10);
    Press(again, "btnCancel");
    EXPECT_EQ(Job().TextHorzPos, 50);
    EXPECT_EQ(Job().Edits.Text.X, 320);
}

TEST_F(EffectDialogTest, ClearImageAndResetStoreNoImageAndNeutralEffects)
{
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(media.VideoWithAudio())}), 1);
    Job().Edits.Image = ImageLayer{folder.File("mark.png"), 30, 20, 200, 2};
    Job().ImageHorzPos = 17;
    Job().Edits.Effects = PictureEffects{400, 50, 100, -30, true, true};
    ui::EffectDialog& dialog = OpenOn("");
    EXPECT_EQ(EditOf(dialog, "edtAddImage"), folder.File("mark.png"));
    EXPECT_EQ(SliderOf(dialog, "trcImageAlpha").value(), 200);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbTransparent2")->isChecked());
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spedtBrightness")->value(), 400);
    ASSERT_TRUE(WaitForPictures(dialog));
    Press(dialog, "btnClearImage");
    EXPECT_FALSE(SliderOf(dialog, "trcImageHoriz").isEnabled());
    Press(dialog, "btnReset");
    Press(dialog, "btnOk");
    EXPECT_EQ(Job().Edits.Image.File, "");
    EXPECT_EQ(Job().Edits.Image.X, 0);
    EXPECT_EQ(Job().Edits.Image.Y, 0);
    EXPECT_EQ(Job().Edits.Image.Alpha, 125);
    EXPECT_EQ(Job().ImageHorzPos, 0);
    const PictureEffects& effects = Job().Edits.Effects;
    EXPECT_EQ(effects.Brightness, 255);
    EXPECT_EQ(effects.Contrast, 0);
    EXPECT_EQ(effects.Saturation, 255);
    EXPECT_EQ(effects.Exposure, 0);
    EXPECT_FALSE(effects.ProcessText);
    EXPECT_FALSE(effects.ProcessImage);
}

// Paused, every change is drawn at once on the picture shown, by the conversion's renderer: the display
// gets exactly the renderer's picture of the values on screen.
TEST_F(EffectDialogTest, WhilePausedThePreviewIsTheRenderersPictureOfTheValuesOnScreen)
{
    QTreeWidget jobs;
    auto* row = new ui::JobRow(std::make_unique<JobRecord>());
    row->Record().SourceFile = media.VideoWithAudio();
    row->Record().Edits.Crop = CropMargins{8, 10, 8, 10};
    jobs.addTopLevelItem(row);
    jobs.setCurrentItem(row);
    NullDisplaySurface surface(176, 144, NullDisplaySurface::Sizing::KeepsOwnSize);
    PlayerDevices devices;
    devices.MakeSoundOutput = [](AudioDriver) {
        return std::make_unique<NullSoundOutput>(DefaultClock());
    };
    ui::EffectDialog dialog({devices, ExecutableFolder(), &surface, nullptr});
    dialog.OpenFor(jobs);
    ASSERT_TRUE(WaitForPictures(dialog));
    QTest::mouseClick(dialog.findChild<QToolButton*>("spdBtnPause"), Qt::LeftButton);
    QTest::qWait(200);

    dialog.findChild<QPlainTextEdit*>("edtFont")->setPlainText("Varno\nПривет");
    auto* colour = dialog.findChild<QComboBox*>("suiColorBoxcmb");
    colour->setCurrentIndex(colour->findText("Yellow"));
    SliderOf(dialog, "trcTextHoriz").setValue(20);
    SliderOf(dialog, "trcTextVert").setValue(30);
    SliderOf(dialog, "trcBrightness").setValue(320);
    const int before = surface.PresentedCount();
    SliderOf(dialog, "trcContrast").setValue(20);
    EXPECT_EQ(surface.PresentedCount(), before + 1) << "drawn at once";

    Bitmap expected;
    dialog.CopySourcePicture(expected);
    ASSERT_EQ(expected.Width(), 176);
    Bitmap plain;
    plain.CopyFrom(expected);
    const FrameEdits edits = dialog.Edits();
    EXPECT_EQ(edits.Text.X, 35);
    EXPECT_EQ(edits.Text.Y, 43);
    RenderFrame(expected, edits);
    DrawCropOutline(expected, edits.Crop, CropOutlineVariant::EffectPreview);
    const auto wanted = ui::FittedDisplayImage(expected, 176, 144);
    const auto shown = surface.LastImage();
    ASSERT_TRUE(shown && wanted);
    ASSERT_EQ(shown->Width, wanted->Width);
    ASSERT_EQ(shown->Height, wanted->Height);
    EXPECT_EQ(shown->Pixels, wanted->Pixels);
    const auto untouched = ui::FittedDisplayImage(plain, 176, 144);
    EXPECT_NE(shown->Pixels, untouched->Pixels);
    dialog.reject();
}

TEST_F(EffectDialogTest, ALongSourceIsShortenedInTheTitleAndOneThatVanishedStillStoresTheValues)
{
    const std::string gone = folder.File(std::string(60, 'n') + ".avi");
    std::filesystem::copy_file(media.VideoWithAudio(), gone);
    Show();
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(gone)}), 1);
    Job().TextHorzPos = 40;
    Job().Edits.Text = TextLayer{"kept", WatermarkFont{}, 70, 57};
    std::filesystem::remove(gone);
    ui::EffectDialog& dialog = OpenOn("");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Water Mark  " + gone.substr(0, 50) + "...avi  ");
    EXPECT_EQ(dialog.findChild<QLabel*>("lblError")->text().toStdString(),
              dialog.PreviewPlayer().LastErrMsg());
    EXPECT_FALSE(dialog.PreviewPlayer().LastErrMsg().empty());
    SliderOf(dialog, "trcBrightness").setValue(300);
    Press(dialog, "btnOk");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Job().Edits.Effects.Brightness, 300);
    EXPECT_EQ(Job().TextHorzPos, 40);
    EXPECT_EQ(Job().Edits.Text.X, 70) << "no frame to place it on: the stored place stays";
    EXPECT_EQ(Job().Edits.Text.Y, 57);
}

} // namespace
} // namespace varno::test
