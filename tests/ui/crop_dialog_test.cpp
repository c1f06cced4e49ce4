// The crop dialog on generated sources: where the picture and the tracker lie, the tracker and the spin
// edits following each other, the bounds, what OK and Cancel write, sources that cannot be shown, and a
// run that cuts from the source exactly the part the dialog showed.
#include "block_pattern_video.h"
#include "devices/null_sound_output.h"
#include "devices/recording_prompter.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "jobs/crop_geometry.h"
#include "jobs/run_setup.h"
#include "render/bitmap_image.h"
#include "render/fitted_drawing.h"
#include "support/temp_folder.h"
#include "ui/editing/crop_dialog.h"
#include "ui/editing/crop_drag.h"
#include "ui/preview/preview.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/number_field.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>

namespace varno::test {
namespace {

using ui::TrackerZone;
using varno::ViewMargins;

std::string Text(const ViewMargins& m)
{
    return "up " + std::to_string(m.Up) + " left " + std::to_string(m.Left) + " down " +
           std::to_string(m.Down) + " right " + std::to_string(m.Right);
}

std::string Text(const QRect& r)
{
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// Every field of a record, so that two records compare as a whole.
std::string Described(const JobRecord& job)
{
    const FrameEdits& e = job.Edits;
    std::ostringstream text;
    text << job.BatchIndex << "|" << job.SourceFile << "|" << job.DestFile << "|" << job.DurationSec << "|"
         << job.TrimStart << "|" << job.TrimLength << "|" << job.Zoom << "|" << e.Effects.Brightness << ","
         << e.Effects.Contrast << "," << e.Effects.Saturation << "," << e.Effects.Exposure << ","
         << e.Effects.ProcessText << "," << e.Effects.ProcessImage << "|" << e.Text.Text << ","
         << e.Text.Font.Name << "," << e.Text.Font.Size << "," << e.Text.Font.Color << ","
         << e.Text.Font.Style << "," << e.Text.X << "," << e.Text.Y << "|" << e.Image.File << "," << e.Image.X
         << "," << e.Image.Y << "," << e.Image.Alpha << "," << e.Image.TransparentStyle << "|" << e.Crop.Top
         << "," << e.Crop.Left << "," << e.Crop.Bottom << "," << e.Crop.Right << "|" << job.CropTopView << ","
         << job.CropLeftView << "," << job.CropBottomView << "," << job.CropRightView << "|"
         << job.TextHorzPos << "," << job.TextVertPos << "," << job.ImageHorzPos << "," << job.ImageVertPos;
    return text.str();
}

TEST(CropDrag, AStepPastTheFrameStopsAtItOrGoesBackToWhereTheDragStarted)
{
    const QRect frame(17, 1, 336, 251);
    const QPoint start(47, 21);
    const struct
    {
        TrackerZone Dragged;
        QRect Bounds, Kept;
    } cases[] = {
        {TrackerZone::Inside, {10, 21, 276, 211}, {17, 21, 276, 211}},
        {TrackerZone::Inside, {47, 0, 276, 211}, {47, 1, 276, 211}},
        {TrackerZone::LeftEdge, {10, 21, 283, 211}, {17, 21, 276, 211}},
        {TrackerZone::TopLeft, {0, 0, 293, 232}, {17, 1, 276, 231}},
        {TrackerZone::Inside, {94, 21, 276, 211}, {47, 21, 306, 211}},
        {TrackerZone::RightEdge, {47, 21, 320, 211}, {47, 21, 306, 211}},
        {TrackerZone::BottomEdge, {47, 21, 276, 232}, {47, 21, 276, 231}},
        {TrackerZone::Inside, {50, 30, 276, 211}, {50, 30, 276, 211}},
    };
    for (const auto& c : cases) {
        const QRect kept = ui::KeptWithinFrame(c.Bounds, {c.Dragged, start, {}}, frame);
        EXPECT_EQ(kept, c.Kept) << Text(c.Bounds) << " gives " << Text(kept);
    }
}

// A 176 x 144 source in its 308 x 251 frame: 10 view pixels are fewer than 6 source pixels.
TEST(CropDrag, AStepThatKeepsTooLittleStopsTheDraggedEdgeOrKeepsTheLastMargins)
{
    const QSize frame(308, 251);
    const QSize source(176, 144);
    const ViewMargins last{0, 0, 236, 0};
    const struct
    {
        TrackerZone Dragged;
        ViewMargins Margins, Kept;
    } cases[] = {
        {TrackerZone::BottomEdge, {0, 0, 241, 0}, {0, 0, 236, 0}},
        {TrackerZone::TopEdge, {241, 0, 0, 0}, {236, 0, 0, 0}},
        {TrackerZone::LeftEdge, {0, 298, 0, 0}, {0, 293, 0, 0}},
        {TrackerZone::TopRight, {241, 0, 0, 298}, {236, 0, 0, 293}},
        // Up 3 and down 233 keep 15 view pixels but only 144 - 2 - 134 = 8 source pixels.
        {TrackerZone::Inside, {3, 0, 233, 0}, last},
        {TrackerZone::Inside, {2, 0, 234, 0}, {2, 0, 234, 0}},
        {TrackerZone::Inside, {-1, 5, 5, -2}, {0, 5, 5, 0}},
    };
    for (const auto& c : cases) {
        const ViewMargins kept = ui::KeptWithinBounds(c.Margins, {c.Dragged, {}, last}, frame, source);
        EXPECT_EQ(kept, c.Kept) << Text(c.Margins) << " gives " << Text(kept);
    }
}

class CropDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadMediaLibraries(); }

    void TearDown() override
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
        dialog.reset();
        preview.reset();
    }

    // An MPEG-4 clip of `width` x `height`, written once per test.
    std::string Clip(int width, int height, double seconds = 2.0)
    {
        const std::string path = folder.File(std::to_string(width) + "x" + std::to_string(height) + ".avi");
        if (!std::filesystem::exists(path)) {
            MediaFileRecipe recipe;
            VideoTrack video;
            video.Width = width;
            video.Height = height;
            video.Seconds = seconds;
            recipe.Video = video;
            WriteMediaFile(path, recipe);
        }
        return path;
    }

    // A fresh dialog, as the main window makes one for every opening, shown on `job`.
    ui::CropDialog& OpenOn(JobRecord& job)
    {
        if (dialog && dialog->isVisible())
            dialog->reject();
        PlayerDevices devices;
        devices.MakeSoundOutput = [](AudioDriver) {
            return std::make_unique<NullSoundOutput>(DefaultClock());
        };
        if (!preview)
            preview = std::make_unique<ui::Preview>(devices, folder.Path() + "/");
        dialog = std::make_unique<ui::CropDialog>(*preview, nullptr);
        dialog->Open(job);
        QApplication::processEvents();
        // The open's outcome arrives as an event.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return dialog->ThePreview().State() != PlayState::Opening; }, 10000));
        QApplication::processEvents();
        return *dialog;
    }

    template <class Widget>
    Widget* Find(const char* name) const
    {
        Widget* found = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QSpinBox* Up() const { return Find<QSpinBox>("spedUp"); }
    QSpinBox* Left() const { return Find<QSpinBox>("spedLeft"); }
    QSpinBox* Down() const { return Find<QSpinBox>("spedDown"); }
    QSpinBox* Right() const { return Find<QSpinBox>("spedRight"); }

    void SetMargins(const ViewMargins& margins)
    {
        Up()->setValue(margins.Up);
        Left()->setValue(margins.Left);
        Down()->setValue(margins.Down);
        Right()->setValue(margins.Right);
    }

    // The margins the tracker's bounds stand for.
    ViewMargins TrackerMargins() const
    {
        return MarginsOf(dialog->FrameRect(), dialog->Tracker()->geometry());
    }

    // Presses the left button at `press` (tracker coordinates), moves the pointer by each of `shifts` in
    // turn (from the press point) and releases it where the pointer is.
    void Drag(QPoint press, const std::vector<QPoint>& shifts)
    {
        ui::RectangleTracker* tracker = dialog->Tracker();
        const QPoint start = tracker->mapToGlobal(press);
        QPoint pointer = start;
        QTest::mousePress(tracker, Qt::LeftButton, {}, tracker->mapFromGlobal(pointer));
        for (QPoint shift : shifts) {
            pointer = start + shift;
            QTest::mouseMove(tracker, tracker->mapFromGlobal(pointer));
        }
        QTest::mouseRelease(tracker, Qt::LeftButton, {}, tracker->mapFromGlobal(pointer));
    }

    // Converts `job` as a run started now does, to lossless pictures of `videoSize` stretched from the
    // kept part ("full" zoom), without sound; the output's path, or empty after reporting why not.
    std::string Convert(JobRecord& job, const std::string& videoSize)
    {
        JobProfile profile;
        profile.Format = "avi";
        profile.FileExt = "avi";
        profile.HasSection = true;
        profile.HasStoredChoices = true;
        profile.Choices.VideoEncoder = "huffyuv";
        profile.Choices.VideoSize = videoSize;
        profile.Choices.VideoBitRate = "as source";
        profile.Choices.FrameRate = "as source";
        profile.Choices.AudioEncoder = "";
        profile.Choices.Zoom = "full";
        const std::string outputFolder = folder.File("out " + videoSize);
        std::filesystem::create_directories(outputFolder);
        IniFile settings(folder.File("settings.ini"));
        RecordingPrompter prompter;
        ConvertComponent component;
        std::vector<TerminateInfo> ends;
        component.OnTerminate = [&](ConvertComponent&, const TerminateInfo& info) {
            ends.push_back(info);
        };
        std::vector<JobRow> rows{{true, &job}};
        const RunPlan plan = AddRunTasks(component, rows, {profile, outputFolder + "/"}, settings, prompter);
        if (!plan.Failures.empty() || plan.OutputFiles.size() != 1) {
            ADD_FAILURE() << (plan.Failures.empty() ? "no task" : plan.Failures.front().Message);
            return {};
        }
        component.StartTask(1);
        if (!QTest::qWaitFor([&] { return !ends.empty() && ends.back().TaskIndex == kAllTasksDone; },
                             60000) ||
            !ends.front().Finished) {
            ADD_FAILURE() << "the conversion did not finish: "
                          << (ends.empty() ? "no end" : ends.front().ExceptionMsg);
            return {};
        }
        return plan.OutputFiles.front();
    }

    TempFolder folder;
    MediaFixtures media{folder};
    std::unique_ptr<ui::Preview> preview;
    std::unique_ptr<ui::CropDialog> dialog;
};

TEST_F(CropDialogTest, ShowsTheSourceFittedWithTheTrackerOnTheStoredViewMargins)
{
    JobRecord job;
    job.SourceFile = Clip(640, 480);
    ui::CropDialog& shown = OpenOn(job);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.isModal());
    EXPECT_EQ(shown.objectName(), "frmCrop");
    EXPECT_EQ(shown.windowTitle(), "Crop");
    EXPECT_EQ(shown.size(), QSize(615, 435));
    EXPECT_EQ(Find<QWidget>("imgPreview")->size(), QSize(370, 253));
    EXPECT_EQ(Find<QLabel>("lblSourceName")->text().toStdString(), job.SourceFile);
    EXPECT_EQ(Find<QLabel>("lblLength")->text(), "0:00:02");
    EXPECT_FALSE(Find<QToolButton>("imgbtnPlay")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("imgbtnpause")->isEnabled());
    auto* zoom = Find<QComboBox>("cmbZoom");
    EXPECT_FALSE(zoom->isVisibleTo(&shown));
    EXPECT_EQ(zoom->count(), 2);
    EXPECT_EQ(zoom->itemText(0), "Full screen");
    EXPECT_EQ(zoom->itemText(1), "Letterbox");

    EXPECT_EQ(shown.FrameRect(), QRect(17, 1, 336, 251));
    EXPECT_EQ(shown.Tracker()->parentWidget(), Find<QWidget>("imgPreview"));
    EXPECT_EQ(shown.Tracker()->geometry(), shown.FrameRect());
    EXPECT_TRUE(shown.Tracker()->isVisible());
    EXPECT_EQ(shown.Margins(), ViewMargins{});
    for (QSpinBox* edit : {Up(), Left(), Down(), Right()})
        EXPECT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();

    // The margins shown last time come back, tracker and all.
    job.CropTopView = 25;
    job.CropLeftView = 42;
    job.CropBottomView = 63;
    job.CropRightView = 126;
    OpenOn(job);
    EXPECT_EQ(dialog->Margins(), (ViewMargins{25, 42, 63, 126}));
    EXPECT_EQ(dialog->Tracker()->geometry(), QRect(59, 26, 168, 163));

    // The preview holds the source's picture at the source's size, in a panel of the picture's shape.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->ThePreview().Snapshot().Width() > 0; }, 5000));
    const Bitmap& picture = dialog->ThePreview().Snapshot();
    EXPECT_EQ(QSize(picture.Width(), picture.Height()), QSize(640, 480));
    EXPECT_EQ(Find<ui::VideoPanel>("pnlPicture")->geometry(), dialog->FrameRect().adjusted(-1, -1, 1, 1));
}

// Pause holds the preview, Play goes on; at the end the preview waits, and Play starts it again.
TEST_F(CropDialogTest, PlayAndPauseFollowThePreview)
{
    JobRecord job;
    job.SourceFile = Clip(320, 240, 0.4);
    ui::CropDialog& shown = OpenOn(job);
    auto* play = Find<QToolButton>("imgbtnPlay");
    auto* pause = Find<QToolButton>("imgbtnpause");
    pause->click();
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.ThePreview().State() == PlayState::Pause; }, 5000));
    play->click();
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->isEnabled(); }, 10000)) << "the end of the clip";
    EXPECT_FALSE(pause->isEnabled());
    play->click();
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const PlayState state = shown.ThePreview().State();
            return state == PlayState::Play || state == PlayState::Resume;
        },
        5000));
}

// The picture area shows what the player presents: the thumb follows the playback, and paused the area
// holds the picture of the paused position, also after a seek while paused, under the tracker.
TEST_F(CropDialogTest, PausedThePictureAreaShowsThePictureOfThePausedPosition)
{
    const std::string path = folder.File("keys.avi");
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = "mjpeg";
    video.Width = 320;
    video.Height = 240;
    video.Seconds = 4;
    recipe.Video = video;
    WriteMediaFile(path, recipe);
    JobRecord job;
    job.SourceFile = path;
    ui::CropDialog& shown = OpenOn(job);
    auto* bar = Find<ui::SeekBar>("trcPreview");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 5000)) << "the thumb follows the playback";
    Find<QToolButton>("imgbtnpause")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.ThePreview().State() == PlayState::Pause; }, 5000));
    QTest::qWait(200);

    const QRect frame = shown.FrameRect();
    const QRect area = Find<ui::VideoPanel>("pnlPicture")->geometry();
    // The points of the frame's inside (the tracker's edges left out) where the area's paint shows the
    // player's picture of the paused position, as a share; and the share where two paints differ.
    auto pointsOf = [&](const auto& test) {
        int hits = 0, count = 0;
        for (int y = frame.top() + 8; y < frame.bottom() - 8; y += 7) {
            for (int x = frame.left() + 8; x < frame.right() - 8; x += 7) {
                ++count;
                hits += test(x, y) ? 1 : 0;
            }
        }
        return static_cast<double>(hits) / std::max(1, count);
    };
    auto level = [](const QColor& colour) {
        return colour.red() + colour.green() + colour.blue();
    };
    auto showsThePausedPicture = [&](const QImage& paint) {
        const Bitmap& picture = shown.ThePreview().Snapshot();
        if (picture.Width() <= 0)
            return 0.0;
        return pointsOf([&](int x, int y) {
            const int sx = (x - area.x()) * picture.Width() / area.width();
            const int sy = (y - area.y()) * picture.Height() / area.height();
            const std::uint8_t* pixel = picture.Row(sy) + sx * 3;
            return std::abs(pixel[0] + pixel[1] + pixel[2] - level(paint.pixelColor(x, y))) < 40;
        });
    };
    auto paint = [&] {
        return shown.Picture()->grab().toImage();
    };
    const QImage paused = paint();
    EXPECT_GT(showsThePausedPicture(paused), 0.8);
    QTest::qWait(300);
    EXPECT_EQ(paint(), paused) << "paused, the area holds its picture";

    const QPoint at(bar->width() * 3 / 4, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage now = paint();
            return pointsOf([&](int x, int y) { return now.pixel(x, y) != paused.pixel(x, y); }) > 0.5 &&
                   showsThePausedPicture(now) > 0.8;
        },
        5000))
        << "a seek while paused shows the new picture, not a stale copy";
    EXPECT_GT(shown.ThePreview().Position(), 2000000);
    EXPECT_TRUE(shown.Tracker()->isVisible());
}

TEST_F(CropDialogTest, DragsAtTheEdgesAndCornersSetTheSpinEditsWithinTheFrame)
{
    JobRecord job;
    job.SourceFile = Clip(640, 480);
    job.CropTopView = 20;
    job.CropLeftView = 30;
    job.CropBottomView = 20;
    job.CropRightView = 30;
    // The tracker starts at (47, 21), 276 x 211: its middle handles lie at x 135 and y 103.
    const QPoint top(137, 2), left(2, 105), right(273, 105), bottom(137, 208), inside(100, 100);
    const QPoint topLeft(2, 2), topRight(273, 2), bottomLeft(2, 208), bottomRight(273, 208);
    const struct
    {
        const char* Label;
        QPoint Press;
        std::vector<QPoint> Shifts;
        ViewMargins Margins;
    } cases[] = {
        {"top edge down", top, {{0, 10}}, {30, 30, 20, 30}},
        {"left edge right", left, {{15, 0}}, {20, 45, 20, 30}},
        {"bottom-right corner in", bottomRight, {{-12, -7}}, {20, 30, 27, 42}},
        {"move", inside, {{5, 3}}, {23, 35, 17, 25}},
        {"move in steps", inside, {{2, 1}, {4, 2}, {5, 3}}, {23, 35, 17, 25}},
        // Past the left and top the dragged edges stop at the frame; the opposite ones stay.
        {"top-left corner far out", topLeft, {{-100, -100}}, {0, 0, 20, 30}},
        {"bottom-left corner far out", bottomLeft, {{-200, 200}}, {20, 0, 0, 30}},
        {"top-right corner far out", topRight, {{200, -200}}, {0, 30, 20, 0}},
        {"right edge far out", right, {{200, 0}}, {20, 30, 20, 0}},
        // A move stops at the left of the frame with its size ...
        {"move far left", inside, {{-200, 0}}, {20, 0, 20, 60}},
        // ... and past the right or the bottom it goes back to where it started and reaches the edge.
        {"move far right", inside, {{200, 0}}, {20, 30, 20, 0}},
        {"move far down", inside, {{0, 200}}, {20, 30, 0, 30}},
        // The kept part stays ten pixels high.
        {"bottom edge to the top", bottom, {{0, -500}}, {20, 30, 221, 30}},
        {"left edge past the right", left, {{500, 0}}, {20, 296, 20, 30}},
    };
    for (const auto& c : cases) {
        OpenOn(job);
        Drag(c.Press, c.Shifts);
        EXPECT_EQ(dialog->Margins(), c.Margins) << c.Label << ": " << Text(dialog->Margins());
        EXPECT_EQ(TrackerMargins(), dialog->Margins()) << c.Label << ": " << Text(TrackerMargins());
    }
}

TEST_F(CropDialogTest, SpinEditsPlaceTheTrackerWithoutEchoes)
{
    JobRecord job;
    job.SourceFile = Clip(640, 480);
    OpenOn(job);
    const struct
    {
        const char* Edit;
        int Value;
        QRect Tracker;
    } steps[] = {
        {"spedUp", 25, {17, 26, 336, 226}},   {"spedLeft", 42, {59, 26, 294, 226}},
        {"spedDown", 63, {59, 26, 294, 163}}, {"spedRight", 126, {59, 26, 168, 163}},
        {"spedUp", 24, {59, 25, 168, 164}},
    };
    for (const auto& step : steps) {
        std::vector<std::unique_ptr<QSignalSpy>> changes;
        for (QSpinBox* edit : {Up(), Left(), Down(), Right()})
            changes.push_back(std::make_unique<QSignalSpy>(edit, &QSpinBox::valueChanged));
        Find<QSpinBox>(step.Edit)->setValue(step.Value);
        EXPECT_EQ(dialog->Tracker()->geometry(), step.Tracker)
            << step.Edit << ": " << Text(dialog->Tracker()->geometry());
        EXPECT_EQ(TrackerMargins(), dialog->Margins()) << step.Edit;
        // The tracker, once placed, writes nothing back into the edits.
        int stepped = 0;
        for (const auto& spy : changes)
            stepped += static_cast<int>(spy->count());
        EXPECT_EQ(stepped, 1) << step.Edit;
    }

    // The arrows step by one; a typed margin moves the tracker once the typing ends.
    Up()->stepBy(1);
    EXPECT_EQ(Up()->value(), 25);
    EXPECT_EQ(dialog->Tracker()->y(), 26);
    Up()->selectAll();
    QTest::keyClicks(Up(), "30");
    EXPECT_EQ(dialog->Tracker()->y(), 26) << "not while typing";
    QTest::keyClick(Up(), Qt::Key_Return);
    EXPECT_EQ(Up()->value(), 30);
    EXPECT_EQ(TrackerMargins(), dialog->Margins());

    for (const char* button : {"btnReset", "btnDefault"}) {
        SetMargins({5, 6, 7, 8});
        Find<QPushButton>(button)->click();
        EXPECT_EQ(dialog->Margins(), ViewMargins{}) << button;
        EXPECT_EQ(dialog->Tracker()->geometry(), dialog->FrameRect()) << button;
    }
}

// Stepping spedUp while the tracker is 11 pixels high makes it 10; the next step is refused. A source
// smaller than its view is bounded by its own ten pixels first.
TEST_F(CropDialogTest, TheKeptPartStaysTenPixelsInTheViewAndInTheSource)
{
    JobRecord job;
    job.SourceFile = Clip(640, 480);
    OpenOn(job);
    SetMargins({120, 0, 120, 0});
    EXPECT_EQ(dialog->Tracker()->height(), 11);
    Up()->stepBy(1);
    EXPECT_EQ(Up()->value(), 121);
    EXPECT_EQ(dialog->Tracker()->height(), 10);
    Up()->stepBy(1);
    EXPECT_EQ(Up()->value(), 121);
    EXPECT_EQ(dialog->Tracker()->height(), 10);
    // A typed margin beyond the ten pixels is brought back to them, and the field says so.
    Up()->selectAll();
    QTest::keyClicks(Up(), "130");
    QTest::keyClick(Up(), Qt::Key_Return);
    EXPECT_EQ(Up()->value(), 121);
    EXPECT_EQ(dialog->Tracker()->height(), 10);
    EXPECT_EQ(dynamic_cast<ui::NumberField*>(Up())->Message(), "130 is out of range: from 0 to 121.");

    const struct
    {
        int Width, Height;
        int LargestUp;   // with no margin below
        int LargestLeft; // with no margin to the right
    } sources[] = {
        {640, 480, 241, 326},
        {176, 144, 236, 293},
    };
    for (const auto& source : sources) {
        const std::string label = std::to_string(source.Width) + "x" + std::to_string(source.Height);
        JobRecord small;
        small.SourceFile = Clip(source.Width, source.Height);
        OpenOn(small);
        Up()->stepBy(1000);
        Left()->stepBy(1000);
        EXPECT_EQ(Up()->value(), source.LargestUp) << label;
        EXPECT_EQ(Left()->value(), source.LargestLeft) << label;
        // What the far side may still take, if anything, and then no more.
        for (QSpinBox* edit : {Down(), Right()}) {
            edit->stepBy(1000);
            const int largest = edit->value();
            edit->stepBy(1);
            EXPECT_EQ(edit->value(), largest) << label;
        }
        const CropMargins atLimits =
            SourceMargins(dialog->Margins(), dialog->FrameRect().size(), QSize(source.Width, source.Height));
        EXPECT_GE(source.Height - atLimits.Top - atLimits.Bottom, kLeastCroppedSide) << label;
        EXPECT_GE(source.Width - atLimits.Left - atLimits.Right, kLeastCroppedSide) << label;
        EXPECT_GE(dialog->Tracker()->height(), kLeastCroppedSide) << label;
        EXPECT_GE(dialog->Tracker()->width(), kLeastCroppedSide) << label;

        // Drags stop at the same bounds.
        Find<QPushButton>("btnReset")->click();
        const QSize size = dialog->Tracker()->size();
        Drag({size.width() / 2, size.height() - 2}, {{0, -1000}});
        Drag({size.width() - 2, 2}, {{-1000, 0}});
        EXPECT_EQ(dialog->Margins().Down, source.LargestUp) << label;
        EXPECT_EQ(dialog->Margins().Right, source.LargestLeft) << label;
        EXPECT_EQ(TrackerMargins(), dialog->Margins()) << label;

        Find<QPushButton>("btnOk")->click();
        const CropMargins& crop = small.Edits.Crop;
        EXPECT_GE(source.Height - crop.Top - crop.Bottom, kLeastCroppedSide) << label;
        EXPECT_GE(source.Width - crop.Left - crop.Right, kLeastCroppedSide) << label;
    }
}

TEST_F(CropDialogTest, OkStoresTheMarginsTwiceAndTheZoomModeAndNothingElse)
{
    const struct
    {
        const char* Stored;
        const char* Written;
    } zooms[] = {
        {"full", "full"}, {"lbox", "lbox"},   {"orig", "orig"},  {"cent", "cent"},
        {"pan", "full"},  {"center", "lbox"}, {"other", "full"},
    };
    JobRecord original;
    original.BatchIndex = 3;
    original.SourceFile = Clip(640, 480);
    original.DestFile = "/out/clip.mp4";
    original.DurationSec = 2;
    original.TrimStart = 500000;
    original.TrimLength = 1000000;
    original.Edits.Effects.Brightness = 300;
    original.Edits.Text.Text = "mark";
    original.Edits.Image.File = "/nowhere/logo.bmp";
    original.Edits.Crop = {4, 6, 8, 10};
    original.TextHorzPos = 7;
    original.ImageVertPos = 9;
    for (const auto& zoom : zooms) {
        JobRecord job = original;
        job.Zoom = zoom.Stored;
        OpenOn(job);
        SetMargins({25, 42, 63, 126});
        Find<QPushButton>("btnOk")->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);

        JobRecord expected = original;
        expected.Zoom = zoom.Written;
        expected.CropTopView = 25;
        expected.CropLeftView = 42;
        expected.CropBottomView = 63;
        expected.CropRightView = 126;
        expected.Edits.Crop = {48, 80, 120, 240};
        EXPECT_EQ(Described(job), Described(expected)) << zoom.Stored;
    }
}

TEST_F(CropDialogTest, CancelAndClosingWriteNothing)
{
    JobRecord job;
    job.SourceFile = Clip(640, 480);
    job.Zoom = "pan";
    job.CropTopView = 10;
    job.Edits.Crop.Top = 20;
    const std::string before = Described(job);
    for (bool closeWindow : {false, true}) {
        OpenOn(job);
        SetMargins({25, 42, 63, 126});
        Drag({50, 50}, {{3, 3}});
        if (closeWindow)
            dialog->close();
        else
            Find<QPushButton>("btnCancel")->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(Described(job), before);
    }
}

// The player's reason shows in the dialog, nothing else can be done but closing, and OK keeps the margins
// the job had: nothing was shown to choose new ones from.
TEST_F(CropDialogTest, ASourceThatCannotBeShownShowsThePlayersErrorAndClosesCleanly)
{
    const std::string gone = folder.File("gone.avi");
    const std::string text = media.TextAsAvi();
    const std::string empty = media.Empty();
    for (const std::string& source : {gone, text, empty}) {
        JobRecord job;
        job.SourceFile = source;
        job.Zoom = "lbox";
        job.CropTopView = 25;
        job.Edits.Crop.Top = 48;
        ui::CropDialog& shown = OpenOn(job);
        auto* error = Find<QLabel>("lblError");
        EXPECT_TRUE(error->isVisible()) << source;
        EXPECT_FALSE(error->text().isEmpty()) << source;
        EXPECT_EQ(error->text().toStdString(), shown.ThePreview().LastError()) << source;
        EXPECT_FALSE(Find<QToolButton>("imgbtnPlay")->isEnabled()) << source;
        EXPECT_FALSE(Find<QToolButton>("imgbtnpause")->isEnabled()) << source;
        EXPECT_FALSE(shown.Tracker()->isVisible()) << source;
        EXPECT_FALSE(Up()->isEnabled()) << source;

        Find<QPushButton>("btnOk")->click();
        EXPECT_FALSE(shown.isVisible()) << source;
        EXPECT_EQ(job.CropTopView, 25) << source;
        EXPECT_EQ(job.Edits.Crop.Top, 48) << source;
        EXPECT_EQ(job.Zoom, "lbox") << source;
        dialog.reset();
    }
}

TEST_F(CropDialogTest, ASourceWithoutVideoHasNoTrackerAndStoresNoMargins)
{
    JobRecord job;
    job.SourceFile = media.AudioOnly();
    job.CropTopView = 25;
    job.Edits.Crop.Top = 48;
    ui::CropDialog& shown = OpenOn(job);
    EXPECT_FALSE(shown.Tracker()->isVisible());
    EXPECT_TRUE(shown.FrameRect().isEmpty());
    for (QSpinBox* edit : {Up(), Left(), Down(), Right()}) {
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->value(), 0);
    }
    Find<QPushButton>("btnOk")->click();
    EXPECT_EQ(job.CropTopView, 0);
    EXPECT_EQ(job.Edits.Crop.Top, 0);
}

// The luma pixels of `picture` that differ by more than `tolerance` from the block pattern's part within
// `crop`, stretched to the picture's size; pixels whose source lies within `blurReach` source pixels of a
// block's edge are left out. The first few are reported.
int WrongPixels(const AVFrame& picture, const CropMargins& crop, double blurReach, int tolerance,
                int& compared)
{
    const int keptWidth = 640 - crop.Left - crop.Right;
    const int keptHeight = 480 - crop.Top - crop.Bottom;
    const auto awayFromEdges = [&](double position) {
        const double inBlock = std::fmod(position + 0.5, kPatternBlock);
        return inBlock >= blurReach && inBlock <= kPatternBlock - blurReach;
    };
    int wrong = 0;
    compared = 0;
    for (int y = 0; y < picture.height; ++y) {
        const double sourceY = crop.Top + (y + 0.5) * keptHeight / picture.height - 0.5;
        for (int x = 0; x < picture.width; ++x) {
            const double sourceX = crop.Left + (x + 0.5) * keptWidth / picture.width - 0.5;
            if (!awayFromEdges(sourceX) || !awayFromEdges(sourceY))
                continue;
            const int expected =
                PatternLevel(static_cast<int>(std::lround(sourceX)), static_cast<int>(std::lround(sourceY)));
            const int level = picture.data[0][y * picture.linesize[0] + x];
            ++compared;
            if (std::abs(level - expected) > tolerance && ++wrong <= 5)
                ADD_FAILURE() << "output (" << x << "," << y << ") is " << level << ", source (" << sourceX
                              << "," << sourceY << ") is " << expected;
        }
    }
    return wrong;
}

bool Green(const QImage& frame, int x, int y)
{
    return frame.pixelColor(x, y) == QColor(0, 128, 0);
}

// The margins chosen in the dialog come back in the next dialog, which outlines them in green on the
// source's pictures, and the run's output is exactly the outlined part of the source, stretched to the
// output's size.
TEST_F(CropDialogTest, TheRunCutsFromTheSourceWhatTheDialogShowed)
{
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    const std::string source = folder.File("blocks.mkv");
    WriteBlockPatternVideo(source, kWidth, kHeight, 25);
    JobRecord job;
    job.SourceFile = source;
    OpenOn(job);
    SetMargins({25, 42, 63, 126});
    Find<QPushButton>("btnOk")->click();
    const CropMargins& crop = job.Edits.Crop;
    ASSERT_EQ((std::vector{crop.Top, crop.Left, crop.Bottom, crop.Right}), (std::vector{48, 80, 120, 240}));

    OpenOn(job);
    EXPECT_EQ(dialog->Margins(), (ViewMargins{25, 42, 63, 126}));
    // The pictures as the decoding thread outlined them, before the display's colour conversions.
    std::mutex pictureMutex;
    QImage outlined;
    dialog->ThePreview().SetPictureTap([&](const Bitmap& picture, std::int64_t) {
        const QImage copy = WrapBitmap(picture).copy();
        std::lock_guard lock(pictureMutex);
        outlined = copy;
    });
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(pictureMutex);
            shown = outlined;
            return !shown.isNull() && Green(shown, 200, 48);
        },
        10000));
    dialog->ThePreview().SetPictureTap(nullptr);
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight));
    // Two pixels wide, on the last rows and columns cut and the first ones kept.
    for (int y : {100, 300}) {
        EXPECT_TRUE(Green(shown, 79, y) && Green(shown, 80, y)) << y;
        EXPECT_TRUE(Green(shown, 399, y) && Green(shown, 400, y)) << y;
        EXPECT_FALSE(Green(shown, 77, y) || Green(shown, 82, y) || Green(shown, 397, y) ||
                     Green(shown, 402, y))
            << y;
    }
    for (int x : {150, 300}) {
        EXPECT_TRUE(Green(shown, x, 47) && Green(shown, x, 48)) << x;
        EXPECT_TRUE(Green(shown, x, 359) && Green(shown, x, 360)) << x;
        EXPECT_FALSE(Green(shown, x, 45) || Green(shown, x, 50) || Green(shown, x, 357) ||
                     Green(shown, x, 362))
            << x;
    }
    dialog->reject();
    dialog.reset();

    // A run as Start makes it, once keeping the kept part's own size, where every pixel is the source's,
    // and once stretching it to the source's size, where a block's edge blurs over two source pixels on
    // either side and the rest of the block stays flat.
    const struct
    {
        const char* VideoSize;
        QSize Output;
        double BlurReach;
        int Tolerance;
    } runs[] = {
        {"320x312", {320, 312}, 0.0, 0},
        {"as source", {kWidth, kHeight}, 2.0, 8},
    };
    for (const auto& run : runs) {
        const std::string output = Convert(job, run.VideoSize);
        ASSERT_FALSE(output.empty()) << run.VideoSize;
        const auto pictures = DecodeVideoFile(output);
        ASSERT_FALSE(pictures.empty()) << run.VideoSize;
        for (std::size_t index : {std::size_t{0}, pictures.size() - 1}) {
            const AVFrame& picture = *pictures[index];
            ASSERT_EQ(QSize(picture.width, picture.height), run.Output) << run.VideoSize;
            int compared = 0;
            EXPECT_EQ(WrongPixels(picture, crop, run.BlurReach, run.Tolerance, compared), 0) << run.VideoSize;
            EXPECT_GT(compared, picture.width * picture.height / 2) << run.VideoSize;
        }
    }
}

} // namespace
} // namespace varno::test
