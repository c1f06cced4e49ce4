// A run of the main window with three copies of one clip: a plain job, a job with a text and an image
// watermark, and the same job with picture effects. The outputs are lossless, so every difference
// between their decoded pictures comes from the job's layers and the per-frame colour round trip.
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "main_window_fixture.h"
#include "profiles/ini_file.h"
#include "render/bitmap_image.h"
#include "ui/editing/effect_dialog.h"
#include "ui/main_window/job_list.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

namespace varno::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kProfile = 1;
// The per-frame colour round trip (and its chroma filter) moves a pixel by a few levels at most, and
// a drawn edge reaches a few pixels beyond the layer.
constexpr int kRoundTripLevels = 6;
constexpr int kEdgeReach = 4;

// Both at whole percents of the frame, where the effect dialog's sliders can put them too.
const QRect kImageArea(224, 48, 64, 48); // 70 % and 20 %
// The text's box is not known before it is drawn; it lies inside this area. The text starts at 10 % and
// 65 % of the frame.
const QRect kTextArea(28, 152, 200, 60);

class LayeredJobTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        // This profile writes lossless pictures at the source's size, without sound.
        IniFile format(FormatFilePath(), false);
        const std::string section = "formatInfo" + std::to_string(kProfile);
        format.WriteString(section, "Format", "avi");
        format.WriteString(section, "FileExt", "avi");
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") +
                                          "\nFormatCode=" + std::to_string(kProfile) + "\n[" + section +
                                          "]\nparaVideoEncoder=huffyuv\nparaVideoSize=as source\n"
                                          "paraVideoBitRate=as source\nparaFrameRate=as source\n"
                                          "paraAudioEncoder=\nparaZoom=full\n");
        VideoTrack video;
        video.Width = kWidth;
        video.Height = kHeight;
        video.Seconds = 0.4;
        video.BitRate = 2'000'000;
        MediaFileRecipe clip;
        clip.Video = video;
        WriteMediaFile(folder.File("plain.mp4"), clip);
        for (const char* copy : {"marked.mp4", "effects.mp4"})
            std::filesystem::copy_file(folder.File("plain.mp4"), folder.File(copy));
        QImage red(kImageArea.size(), QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(QString::fromStdString(folder.File("mark.png"))));
    }

    JobRecord& Job(int row)
    {
        return static_cast<ui::JobRow*>(Find<QTreeWidget>("lvFiles")->topLevelItem(row))->Record();
    }

    void Run()
    {
        QAction* start = mainWindow->findChild<QAction*>("mnuStart");
        start->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000));
        ASSERT_TRUE(prompter.Texts().empty()) << prompter.Texts().front();
    }

    void AddWatermarks(JobRecord& job)
    {
        job.Edits.Text.Text = "VARNO";
        job.Edits.Text.Font = {"DejaVu Sans", 22, 0xFFFFFF, StyleBits(FontStyle::Bold)};
        job.Edits.Text.X = kTextArea.x() + kEdgeReach;
        job.Edits.Text.Y = kTextArea.y() + kEdgeReach;
        job.Edits.Image.File = folder.File("mark.png");
        job.Edits.Image.X = kImageArea.x();
        job.Edits.Image.Y = kImageArea.y();
        job.Edits.Image.Alpha = 255; // the image covers the frame entirely
    }
};

int Luma(const AVFrame& picture, int x, int y)
{
    return picture.data[0][y * picture.linesize[0] + x];
}

bool NearArea(const QRect& area, int x, int y)
{
    return area.adjusted(-kEdgeReach, -kEdgeReach, kEdgeReach, kEdgeReach).contains(x, y);
}

// Checks the run's three outputs: the plain job, the job with text and image, and the same job with
// the effects brightening the picture beneath them.
void ExpectLayersWhereTheyAreDrawn(const TempFolder& folder)
{
    const auto plain = DecodeVideoFile(folder.File("out/plain_(new).avi"));
    const auto marked = DecodeVideoFile(folder.File("out/marked_(new).avi"));
    const auto effects = DecodeVideoFile(folder.File("out/effects_(new).avi"));
    ASSERT_EQ(plain.size(), 10u);
    ASSERT_EQ(marked.size(), plain.size());
    ASSERT_EQ(effects.size(), plain.size());
    ASSERT_EQ(plain[0]->width, kWidth);
    ASSERT_EQ(plain[0]->height, kHeight);

    // The red image's luma, whatever the frame beneath it.
    const int redLuma = Luma(*marked[0], kImageArea.center().x(), kImageArea.center().y());
    EXPECT_NEAR(redLuma, 81, kRoundTripLevels);
    for (std::size_t index = 0; index < plain.size(); ++index) {
        int textPixels = 0;
        long brighter = 0;
        int outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int original = Luma(*plain[index], x, y);
                const int withMarks = Luma(*marked[index], x, y);
                const int withEffects = Luma(*effects[index], x, y);
                const bool inImage = kImageArea.contains(x, y);
                const bool nearImage = NearArea(kImageArea, x, y);
                const bool nearText = NearArea(kTextArea, x, y);
                if (inImage && !kImageArea.adjusted(2, 2, -2, -2).contains(x, y))
                    continue; // the image's own border blends with the frame through the chroma filter
                if (inImage) {
                    ASSERT_NEAR(withMarks, redLuma, kRoundTripLevels) << index << ": " << x << "," << y;
                    ASSERT_NEAR(withEffects, redLuma, kRoundTripLevels) << index << ": " << x << "," << y;
                } else if (!nearImage && !nearText && original >= 64 && original <= 180) {
                    // (The fixture's darkest and brightest pixels with its strongest colours lie
                    // outside what RGB holds, so they come back clipped from the colour round trip.)
                    ASSERT_NEAR(withMarks, original, kRoundTripLevels) << index << ": " << x << "," << y;
                    brighter += withEffects - original;
                    ++outside;
                } else if (nearText && withMarks - original > 64) {
                    ++textPixels;
                    if (withMarks >= 245) {
                        EXPECT_GE(withEffects, 235) << "the letters are drawn after the effects";
                    }
                }
            }
        }
        EXPECT_GT(textPixels, 150) << "picture " << index << ": the white letters";
        EXPECT_GT(brighter / outside, 20) << "picture " << index << ": the effects brighten the rest";
    }
}

TEST_F(LayeredJobTest, LayersChangeThePicturesExactlyWhereTheyAreDrawn)
{
    ui::MainWindow& window = Show();
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(folder.File("plain.mp4")),
                                  QString::fromStdString(folder.File("marked.mp4")),
                                  QString::fromStdString(folder.File("effects.mp4"))}),
              3);
    AddWatermarks(Job(1));
    AddWatermarks(Job(2));
    Job(2).Edits.Effects.Brightness = 400; // drawn first, so the text and the image stay as they are
    Run();
    ExpectLayersWhereTheyAreDrawn(folder);
}

// The same layers chosen in the effect dialog: the run draws them where the dialog showed them.
TEST_F(LayeredJobTest, LayersChosenInTheEffectDialogAreDrawnByTheRun)
{
    ui::MainWindow& window = Show();
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(folder.File("plain.mp4")),
                                  QString::fromStdString(folder.File("marked.mp4")),
                                  QString::fromStdString(folder.File("effects.mp4"))}),
              3);
    for (int row : {1, 2}) {
        Find<QTreeWidget>("lvFiles")->setCurrentItem(Find<QTreeWidget>("lvFiles")->topLevelItem(row));
        window.findChild<QAction*>("mnuEffect")->trigger();
        ui::EffectDialog& dialog = *window.Effects();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ThePreview().Position() > 0; }, 10000));
        auto set = [&](const char* name, int value) {
            dialog.findChild<QSlider*>(name)->setValue(value);
        };
        dialog.findChild<QPlainTextEdit*>("edtFont")->setPlainText("VARNO");
        dialog.findChild<QFontComboBox*>("suiFontCmb")->setCurrentFont(QFont("DejaVu Sans"));
        auto* size = dialog.findChild<QComboBox*>("suiFontSizeCmb");
        size->setCurrentIndex(size->findText("22"));
        auto* colour = dialog.findChild<QComboBox*>("suiColorBoxcmb");
        colour->setCurrentIndex(colour->findText("White"));
        dialog.findChild<QCheckBox*>("suiChkBold")->setChecked(true);
        set("trcTextHoriz", 10);
        set("trcTextVert", 65);
        dialog.findChild<QLineEdit*>("edtAddImage")->setText(QString::fromStdString(folder.File("mark.png")));
        set("trcImageHoriz", 70);
        set("trcImageVert", 20);
        set("trcImageAlpha", 255);
        if (row == 2)
            set("trcBrightness", 400);
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    }
    JobRecord expected;
    AddWatermarks(expected);
    EXPECT_EQ(Job(1).Edits.Text.Font, expected.Edits.Text.Font);
    for (int row : {1, 2}) {
        EXPECT_EQ(Job(row).Edits.Text.X, expected.Edits.Text.X) << row;
        EXPECT_EQ(Job(row).Edits.Text.Y, expected.Edits.Text.Y) << row;
        EXPECT_EQ(Job(row).Edits.Image.X, expected.Edits.Image.X) << row;
        EXPECT_EQ(Job(row).Edits.Image.Y, expected.Edits.Image.Y) << row;
    }
    Run();
    ExpectLayersWhereTheyAreDrawn(folder);
}

// The colour levels of a preview picture and of an output picture at (x, y), channel by channel.
std::array<int, 3> Levels(const QImage& image, int x, int y)
{
    const QColor colour = image.pixelColor(x, y);
    return {colour.blue(), colour.green(), colour.red()};
}

std::array<int, 3> Levels(const AVFrame& picture, int x, int y)
{
    const Colour colour = PixelAt(picture, x, y);
    return {colour.B, colour.G, colour.R};
}

// The mean difference of the levels inside `area`.
template <class First, class Second>
double MeanDifference(const First& first, const Second& second, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const auto a = Levels(first, x, y);
            const auto b = Levels(second, x, y);
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a[c] - b[c]);
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

// Squared differences between neighbouring levels inside `area`.
template <class Picture>
double Detail(const Picture& picture, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const auto here = Levels(picture, x, y);
            const auto right = Levels(picture, x + 1, y);
            const auto below = Levels(picture, x, y + 1);
            for (int c = 0; c < 3; ++c)
                sum +=
                    (here[c] - right[c]) * (here[c] - right[c]) + (here[c] - below[c]) * (here[c] - below[c]);
        }
    }
    return sum;
}

// An area added on the blur page, blurred from 0.2 s on: the paused preview shows at 0.08 s and at 0.28 s
// the pictures the run writes at those times, the area sharp before its time and blurred after it.
TEST_F(LayeredJobTest, AnAreaAddedOnTheBlurPageIsWhatThePreviewShowsAndTheRunWrites)
{
    ui::MainWindow& window = Show();
    ASSERT_EQ(AddAndWait(window, {QString::fromStdString(folder.File("marked.mp4"))}), 1);
    Find<QTreeWidget>("lvFiles")->setCurrentItem(Find<QTreeWidget>("lvFiles")->topLevelItem(0));
    window.findChild<QAction*>("mnuEffect")->trigger();
    ui::EffectDialog& dialog = *window.Effects();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ThePreview().Position() > 0; }, 10000));
    dialog.findChild<QTabWidget*>()->setCurrentIndex(3);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnAddBlur"), Qt::LeftButton);
    dialog.findChild<QSlider*>("trcBlurStrength")->setValue(20);
    auto* from = dialog.findChild<QLineEdit*>("edtBlurFrom");
    from->setText("0.2");
    emit from->editingFinished();
    if (dialog.findChild<QToolButton*>("spdBtnPause")->isEnabled())
        QTest::mouseClick(dialog.findChild<QToolButton*>("spdBtnPause"), Qt::LeftButton);

    std::mutex tappedMutex;
    std::map<std::int64_t, QImage> tapped;
    dialog.ThePreview().SetPictureTap([&](const Bitmap& picture, std::int64_t pts) {
        const QImage copy = WrapBitmap(picture).copy();
        std::lock_guard lock(tappedMutex);
        tapped[pts] = copy;
    });
    const std::int64_t times[] = {80'000, 280'000};
    for (const std::int64_t time : times) {
        dialog.ThePreview().Seek(time);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(tappedMutex);
                return tapped.count(time) > 0;
            },
            10000))
            << time;
    }
    dialog.ThePreview().SetPictureTap(nullptr);
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    const BlurArea expected{120, 90, 80, 60, BlurKind::Gaussian, 20, 200'000, kBlurToEnd};
    ASSERT_EQ(Job(0).Edits.Blurs, std::vector{expected});

    Run();
    const auto written = DecodeTimedVideoFile(folder.File("out/marked_(new).avi"), AV_PIX_FMT_BGR24);
    const QRect area(expected.X, expected.Y, expected.W, expected.H);
    const QRect inside = area.adjusted(kEdgeReach, kEdgeReach, -kEdgeReach, -kEdgeReach);
    // The preview's and the player's colour conversions differ from the run's by a few levels (most at
    // the fixture's strongest colours, which RGB cannot hold); inside the area they agree as closely,
    // and its detail, sharp or blurred, is the same.
    for (const std::int64_t time : times) {
        const AVFrame* picture = PictureNearest(written, time);
        ASSERT_NE(picture, nullptr);
        EXPECT_LT(MeanDifference(tapped[time], *picture, inside), 3.0) << time;
        EXPECT_NEAR(Detail(tapped[time], inside) / Detail(*picture, inside), 1.0, 0.2) << time;
    }
    EXPECT_LT(Detail(*PictureNearest(written, times[1]), inside),
              0.3 * Detail(*PictureNearest(written, times[0]), inside));
}

} // namespace
} // namespace varno::test
