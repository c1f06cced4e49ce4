// The effect and watermark dialog: what it shows of a job, what OK, Clear Image and Reset store, and its
// preview, which is the renderer's picture of the values on screen, also while paused.
#include "devices/null_display_surface.h"
#include "devices/null_sound_output.h"
#include "fitted_display_image.h"
#include "fixtures/media_fixtures.h"
#include "main_window_fixture.h"
#include "ui/editing/effect_dialog.h"
#include "ui/editing/rectangle_tracker.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/main_preview.h"
#include "ui/widgets/number_field.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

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

// The mean of a picture's colour levels.
double MeanLevel(const DisplayImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = image.Pixels.data() + static_cast<std::size_t>(y) * image.Stride;
        for (int x = 0; x < image.Width; ++x)
            sum += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2];
    }
    return sum / std::max(1, image.Width * image.Height * 3);
}

// A host panel of 176 x 144 that notes whether a picture was ever presented from the main thread.
class ThreadRecordingSurface : public DisplaySurface
{
public:
    bool Open(int width, int height, std::string& error) override
    {
        return inner_.Open(width, height, error);
    }
    int AreaWidth() const override { return inner_.AreaWidth(); }
    int AreaHeight() const override { return inner_.AreaHeight(); }
    void Present(std::shared_ptr<const DisplayImage> image) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            onMainThread_ = true;
        inner_.Present(std::move(image));
    }
    void Close() override { inner_.Close(); }
    void SetResizeHandler(std::function<void(int width, int height)> handler) override
    {
        inner_.SetResizeHandler(std::move(handler));
    }
    int PresentedCount() const { return inner_.PresentedCount(); }
    std::shared_ptr<const DisplayImage> LastImage() const { return inner_.LastImage(); }
    bool PresentedOnMainThread() const { return onMainThread_; }

private:
    NullDisplaySurface inner_{176, 144, NullDisplaySurface::Sizing::KeepsOwnSize};
    std::atomic<bool> onMainThread_{false};
};

// The dialog opened on a job of its own list, its preview's pictures going to a recording panel and its
// sound nowhere.
struct DialogOnItsOwn
{
    DialogOnItsOwn(JobRecord job, const std::string& executableFolder) : preview(Silent(), executableFolder)
    {
        auto* row = new ui::JobRow(std::make_unique<JobRecord>(std::move(job)));
        jobs.addTopLevelItem(row);
        jobs.setCurrentItem(row);
        dialog.OpenFor(jobs);
    }
    static PlayerDevices Silent()
    {
        PlayerDevices devices;
        devices.MakeSoundOutput = [](AudioDriver) {
            return std::make_unique<NullSoundOutput>(DefaultClock());
        };
        return devices;
    }

    QTreeWidget jobs;
    ThreadRecordingSurface surface;
    ui::Preview preview;
    ui::EffectDialog dialog{{preview, &surface, nullptr, {}}};
};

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
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return dialog.ThePreview().State() != PlayState::Opening; }, 10000));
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
        if (auto* field = dialog.findChild<QSpinBox*>(name))
            return field->text().toStdString();
        return dialog.findChild<QLineEdit*>(name)->text().toStdString();
    }
    static void Press(ui::EffectDialog& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }
    static bool WaitForPictures(ui::EffectDialog& dialog)
    {
        return QTest::qWaitFor([&] { return dialog.ThePreview().Position() > 0; }, 10000);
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

// On a 640 x 480 source the preview shows the picture at 314 x 236 from x 25 (two preview pixels per source
// pixel, nearly): the tracker's rectangle becomes source pixels, the part past the picture's edge is kept
// (it is cut when drawn), and a rectangle with no pixel on the picture is refused and put back.
TEST_F(EffectDialogTest, BlurAreasFollowTheTrackerAndOneOffThePictureIsRefused)
{
    const std::string vga = folder.File("vga.avi");
    WriteMediaFile(vga, VgaRecipe());
    ui::EffectDialog& dialog = OpenOn(vga);
    ASSERT_TRUE(WaitForPictures(dialog));
    dialog.findChild<QTabWidget*>()->setCurrentIndex(3);
    auto* tracker = dialog.findChild<ui::RectangleTracker*>("BlurTracker");
    EXPECT_FALSE(tracker->isVisible()) << "no area yet";
    Press(dialog, "btnAddBlur");
    ASSERT_EQ(dialog.Edits().Blurs.size(), 1u);
    EXPECT_EQ(dialog.Edits().Blurs[0], (BlurArea{240, 180, 160, 120}));
    EXPECT_TRUE(tracker->isVisible());
    EXPECT_EQ(tracker->TrackRect(), QRect(143, 89, 79, 59));

    const struct Case
    {
        QRect Tracked;
        BlurArea Stored;
        const char* Message;
    } cases[] = {
        {{25, 0, 157, 118}, {0, 0, 320, 240}, ""},
        {{0, 200, 100, 100}, {-51, 407, 204, 203}, ""},
        {{0, 0, 20, 100}, {-51, 407, 204, 203}, "The rectangle lies outside the picture."},
        // Moved only: the size stays the source's.
        {{10, 100, 100, 100}, {-31, 203, 204, 203}, ""},
    };
    for (const Case& c : cases) {
        tracker->onChanged(c.Tracked);
        EXPECT_EQ(dialog.Edits().Blurs[0], c.Stored) << c.Tracked.x() << "," << c.Tracked.y();
        EXPECT_EQ(dialog.findChild<QLabel*>("lblBlurMessage")->text().toStdString(), c.Message);
    }
    dialog.findChild<QComboBox*>("cmbBlurKind")->setCurrentIndex(1);
    SliderOf(dialog, "trcBlurStrength").setValue(30);
    auto* to = dialog.findChild<QLineEdit*>("edtBlurTo");
    to->setText("0:00:00.5");
    emit to->editingFinished();
    Press(dialog, "btnAddBlur");
    Press(dialog, "btnAddBlur");
    dialog.findChild<QListWidget*>("lstBlurs")->setCurrentRow(1);
    Press(dialog, "btnRemoveBlur");
    Press(dialog, "btnOk");
    const std::vector<BlurArea> stored = {{-31, 203, 204, 203, BlurKind::Pixelate, 30, 0, 500'000},
                                          {240, 180, 160, 120}};
    EXPECT_EQ(Job().Edits.Blurs, stored);

    // They come back with the job, and a time typed wrong is said and not taken.
    ui::EffectDialog& again = OpenOn(vga);
    EXPECT_EQ(again.findChild<QListWidget*>("lstBlurs")->count(), 2);
    EXPECT_EQ(again.findChild<QLineEdit*>("edtBlurTo")->text().toStdString(), "00:00:00.500");
    auto* from = again.findChild<QLineEdit*>("edtBlurFrom");
    from->setText("0:00:01");
    emit from->editingFinished();
    EXPECT_EQ(again.findChild<QLabel*>("lblBlurMessage")->text().toStdString(), "To must come after From.");
    // An area starting after the file's last picture would never show.
    again.findChild<QLineEdit*>("edtBlurTo")->clear();
    from->setText("1:00:00");
    emit from->editingFinished();
    EXPECT_TRUE(again.findChild<QLabel*>("lblBlurMessage")
                    ->text()
                    .startsWith("From must come before the end of the file (00:00:"));
    EXPECT_EQ(again.Edits().Blurs, stored);
    Press(again, "btnCancel");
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
    // Positions, weights and effects are typed as well as slid, within their ranges.
    const struct
    {
        const char* Field;
        const char* Slider;
        const char* Typed;
        int Value;
        const char* Message;
    } typed[] = {
        {"edtImageHoriz", "trcImageHoriz", "80", 80, ""},
        {"edtImageHoriz", "trcImageHoriz", "101", 100, "101 is out of range: from 0 to 100."},
        {"edtImageAlpha", "trcImageAlpha", "300", 255, "300 is out of range: from 0 to 255."},
        {"spedtBrightness", "trcBrightness", "999", 512, "999 is out of range: from 0 to 512."},
        {"spedtContrast", "trcContrast", "-40", -40, ""},
    };
    for (const auto& t : typed) {
        auto* field = dynamic_cast<ui::NumberField*>(dialog.findChild<QSpinBox*>(t.Field));
        ASSERT_NE(field, nullptr) << t.Field;
        EXPECT_TRUE(field->isEnabled()) << t.Field;
        field->selectAll();
        QTest::keyClicks(field, t.Typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->value(), t.Value) << t.Field << " " << t.Typed;
        EXPECT_EQ(SliderOf(dialog, t.Slider).value(), t.Value) << t.Field << " " << t.Typed;
        EXPECT_EQ(field->Message().toStdString(), t.Message) << t.Field << " " << t.Typed;
    }
    ASSERT_TRUE(WaitForPictures(dialog));
    Press(dialog, "btnClearImage");
    EXPECT_FALSE(SliderOf(dialog, "trcImageHoriz").isEnabled());
    EXPECT_FALSE(dialog.findChild<QSpinBox*>("edtImageHoriz")->isEnabled()) << "with its slider";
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

// Paused, a change is drawn on the picture shown by the player's own thread, as every picture is: the
// display gets the picture again, brighter, and the dialog never presents one itself. Subtitles the player
// burns in through its filters change nothing to that.
TEST_F(EffectDialogTest, WhilePausedAChangeIsDrawnOnThePictureShownThroughThePlayer)
{
    WriteTextFile(folder.File("all.srt"), "1\n00:00:00,000 --> 00:00:10,000\nALL ALONG\n\n");
    for (const bool subtitled : {false, true}) {
        SCOPED_TRACE(subtitled ? "with subtitles" : "without subtitles");
        JobRecord job;
        job.SourceFile = media.VideoWithAudio();
        job.Edits.Crop = CropMargins{8, 10, 8, 10};
        if (subtitled) {
            job.Subtitles.Source = SubtitleSource::File;
            job.Subtitles.File = folder.File("all.srt");
        }
        DialogOnItsOwn own(std::move(job), ExecutableFolder());
        ui::EffectDialog& dialog = own.dialog;
        ThreadRecordingSurface& surface = own.surface;
        ASSERT_TRUE(WaitForPictures(dialog));
        QTest::mouseClick(dialog.findChild<QToolButton*>("spdBtnPause"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ThePreview().State() == PlayState::Pause; }, 5000));
        QTest::qWait(200);
        const int before = surface.PresentedCount();
        const double plain = MeanLevel(*surface.LastImage());

        SliderOf(dialog, "trcBrightness").setValue(450);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return surface.PresentedCount() > before && MeanLevel(*surface.LastImage()) > plain + 30; },
            5000))
            << "paused, the change reaches the display: " << plain << " before";
        EXPECT_FALSE(surface.PresentedOnMainThread()) << "only the player's thread presents";
        // What the display shows is the picture shown, layers and all.
        const Bitmap& shown = dialog.ThePreview().Snapshot();
        ASSERT_GT(shown.Width(), 0);
        const auto wanted = ui::FittedDisplayImage(shown, 176, 144);
        EXPECT_NEAR(MeanLevel(*wanted), MeanLevel(*surface.LastImage()), 2.0);
        dialog.reject();
    }
}

// Paused after playing a while far from a key picture, where decoding up to the paused picture takes
// longer than the redraw's checks, a change is drawn on the paused picture about as soon as one seek there
// shows it, not once the redraw has given up asking the player for it over and over.
TEST_F(EffectDialogTest, PausedFarFromAKeyPictureAChangeIsDrawnOnThePausedPictureInTheTimeOfOneSeek)
{
    const std::string clip = folder.File("onekey.avi");
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Width = 1280;
    video.Height = 720;
    video.Seconds = 6;
    video.KeyInterval = 1000;
    video.BitRate = 8000000;
    video.Grain = 24;
    recipe.Video = video;
    AudioTrack audio;
    audio.Seconds = 6;
    recipe.Audio = {audio};
    WriteMediaFile(clip, recipe);
    JobRecord job;
    job.SourceFile = clip;
    DialogOnItsOwn own(std::move(job), ExecutableFolder());
    ui::EffectDialog& dialog = own.dialog;
    ui::Preview& preview = own.preview;
    ThreadRecordingSurface& surface = own.surface;
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Position() > 4'000'000; }, 10000));
    QTest::mouseClick(dialog.findChild<QToolButton*>("spdBtnPause"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.State() == PlayState::Pause; }, 5000));
    QTest::qWait(200);
    std::int64_t paused = -1;
    ASSERT_GT(preview.Snapshot(paused).Width(), 0);
    const double plain = MeanLevel(*surface.LastImage());

    auto presentedAfter = [&](const std::function<void()>& change, const std::function<bool()>& done) {
        const int before = surface.PresentedCount();
        const auto start = std::chrono::steady_clock::now();
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return surface.PresentedCount() > before && done(); }, 10000));
        return std::chrono::steady_clock::now() - start;
    };
    const auto redraw = presentedAfter([&] { SliderOf(dialog, "trcBrightness").setValue(450); },
                                       [&] { return MeanLevel(*surface.LastImage()) > plain + 30; });
    std::int64_t pts = -1;
    preview.Snapshot(pts);
    EXPECT_EQ(pts, paused) << "the paused picture, drawn again";
    // What one seek to that picture takes here.
    const auto seek = presentedAfter([&] { preview.Seek(paused); }, [] { return true; });
    EXPECT_LT(redraw, 2 * seek + std::chrono::milliseconds(500))
        << "one seek takes " << std::chrono::duration_cast<std::chrono::milliseconds>(seek).count() << " ms";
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
    EXPECT_EQ(dialog.windowTitle().toStdString(),
              "Water Mark  " + gone.substr(0, 25) + "…" + gone.substr(gone.size() - 25))
        << "the middle left out";
    EXPECT_EQ(dialog.findChild<QLabel*>("lblError")->text().toStdString(), dialog.ThePreview().LastError());
    EXPECT_FALSE(dialog.ThePreview().LastError().empty());
    SliderOf(dialog, "trcBrightness").setValue(300);
    Press(dialog, "btnOk");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Job().Edits.Effects.Brightness, 300);
    EXPECT_EQ(Job().TextHorzPos, 40);
    EXPECT_EQ(Job().Edits.Text.X, 70) << "no frame to place it on: the stored place stays";
    EXPECT_EQ(Job().Edits.Text.Y, 57);
}

// The preview draws the job's burned-in subtitles as the run will: the cue shows in the lower part of its
// pictures and nowhere else; without subtitles the same picture shows as it is.
TEST_F(EffectDialogTest, ThePreviewDrawsTheJobsSubtitles)
{
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, VgaRecipe());
    WriteTextFile(folder.File("clip.srt"), "1\n00:00:00,200 --> 00:00:00,800\nHELLO SUBTITLES\n\n");
    // A picture time inside the cue (25 pictures a second).
    constexpr std::int64_t kTime = 400'000;
    auto shownAt = [](ui::EffectDialog& dialog) {
        ui::Preview& preview = dialog.ThePreview();
        preview.Pause();
        preview.Seek(kTime);
        // The picture's rows, 24 bits a pixel.
        std::vector<std::vector<std::uint8_t>> picture;
        std::int64_t pts = -1;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Bitmap& shown = preview.Snapshot(pts);
                if (shown.Width() == 0 || pts != kTime)
                    return false;
                picture.clear();
                for (int y = 0; y < shown.Height(); ++y)
                    picture.emplace_back(shown.Row(y), shown.Row(y) + shown.Width() * 3);
                return true;
            },
            10000))
            << "the picture shown is at " << pts;
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        return picture;
    };
    const auto subtitled = shownAt(OpenOn(clip));
    ASSERT_EQ(Job().Subtitles.File, folder.File("clip.srt")) << "the file beside the source was picked up";
    Job().Subtitles = {};
    const auto plain = shownAt(OpenOn(clip));
    ASSERT_EQ(subtitled.size(), 480u);
    ASSERT_EQ(plain.size(), 480u);
    auto changedRows = [&](int top, int bottom) {
        int changed = 0;
        for (int y = top; y < bottom; ++y)
            changed += subtitled[y] != plain[y] ? 1 : 0;
        return changed;
    };
    EXPECT_GT(changedRows(480 * 2 / 3, 480), 10) << "the cue is drawn in the lower third";
    EXPECT_EQ(changedRows(0, 480 * 2 / 3), 0) << "and nothing above it";
}

} // namespace
} // namespace varno::test
