/*
 * Tests RenderFrame, which draws a FrameEdits set (text, an image file and colour effects) onto a
 * Bitmap in place. Each test builds edits, fills a frame with a known pattern or colour through
 * the frame_pixels helpers, renders, and compares pixels or whole byte buffers with an expected
 * frame. The layer order decides which layers the effects reach, since only layers drawn before
 * the effects are changed by them. Image files are written to a temp folder and read by path
 * during rendering; a file whose stamp is settled is kept between frames, and a changed or recent
 * one is read again. The last two tests render from several threads and compare the results with
 * frames rendered on one thread.
 */
#include "frame_pixels.h"
#include "render/render_frame.h"
#include "support/temp_folder.h"

#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace varno {
namespace {

using test::Bgr;

TEST(LayerOrder, ProcessedLayersComeBeforeTheEffects)
{
    struct Case
    {
        bool ProcessText, ProcessImage;
        std::array<RenderLayer, 3> Order;
    };
    // Flagged layers are drawn first, then Effects, then the rest, with Text before Image within
    // each group; so with neither flag Effects comes first, and with both it comes last.
    const Case cases[] = {
        {true, false, {RenderLayer::Text, RenderLayer::Effects, RenderLayer::Image}},
        {false, true, {RenderLayer::Image, RenderLayer::Effects, RenderLayer::Text}},
        {true, true, {RenderLayer::Text, RenderLayer::Image, RenderLayer::Effects}},
        {false, false, {RenderLayer::Effects, RenderLayer::Text, RenderLayer::Image}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerOrder(c.ProcessText, c.ProcessImage), c.Order) << c.ProcessText << c.ProcessImage;
}

// Saves as BMP whatever the path's extension, from a 24-bit BGR image with no alpha, so the
// renderer gets an opaque picture.
void WriteSolidImage(const std::string& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

TEST(RenderFrame, OnlyDrawnEditsChangeTheFrame)
{
    test::TempFolder folder;
    const std::string image = folder.File("mark.bmp");
    WriteSolidImage(image, 6, 4, Qt::white);
    struct Case
    {
        const char* Edit;
        std::function<void(FrameEdits&)> Apply;
        bool Changes;
    };
    // Each case changes one group of fields on a default FrameEdits. The first three cases set
    // only layer flags, font, positions and blending; with no text and no image file there is
    // nothing to draw, so HasFrameEdits must report false and the bytes must stay the same.
    const Case cases[] = {
        {"nothing", [](FrameEdits&) {}, false},
        {"layer order only",
         [](FrameEdits& edits) {
             edits.Effects.ProcessText = true;
             edits.Effects.ProcessImage = true;
         },
         false},
        {"font, positions and blend settings only",
         [](FrameEdits& edits) {
             edits.Text.Font.Size = 30;
             edits.Text.X = 4;
             edits.Image.Y = 3;
             edits.Image.Alpha = 255;
             edits.Image.TransparentStyle = 2;
         },
         false},
        {"brightness", [](FrameEdits& edits) { edits.Effects.Brightness = 254; }, true},
        {"contrast", [](FrameEdits& edits) { edits.Effects.Contrast = 30; }, true},
        {"saturation", [](FrameEdits& edits) { edits.Effects.Saturation = 256; }, true},
        {"exposure", [](FrameEdits& edits) { edits.Effects.Exposure = 50; }, true},
        {"text", [](FrameEdits& edits) { edits.Text.Text = "x"; }, true},
        {"image", [&](FrameEdits& edits) { edits.Image.File = image; }, true},
    };
    for (const Case& c : cases) {
        FrameEdits edits;
        c.Apply(edits);
        Bitmap original(40, 20), frame;
        test::FillPattern(original);
        // frame takes the pattern from original, which then serves as the byte-for-byte reference
        // for an untouched frame.
        test::CopyBitmap(original, frame);
        RenderFrame(frame, edits, 0);
        EXPECT_EQ(HasFrameEdits(edits), c.Changes) << c.Edit;
        // Checking both keeps HasFrameEdits in step with what RenderFrame really draws, so a
        // caller can skip rendering when it reports false.
        EXPECT_EQ(!test::SameBytes(frame, original), c.Changes) << c.Edit;
    }
}

// Red text on the left, a blue image on the right, white around them; saturation 0 turns what the
// effects reach grey.
struct LayeredFrame
{
    static constexpr int kWidth = 100, kHeight = 40;
    // QRect right() and bottom() are inclusive, so the text area covers x 0..59 (0 + 60 - 1) and
    // every row. The 20x20 image placed at (70,10) covers x 70..89 and y 10..29, so (80,20) lies
    // inside it, clear of the text.
    static constexpr QRect kTextArea{0, 0, 60, kHeight};
    static constexpr QPoint kImageCentre{80, 20};

    explicit LayeredFrame(const FrameEdits& edits)
    {
        // White counts as grey, otherwise a processed text area could never pass; only pixels
        // drawn in colour can fail the checks.
        test::Fill(frame, {255, 255, 255});
        RenderFrame(frame, edits, 0);
    }

    // Scans the whole area, so a single red pixel from text drawn after the effects makes the
    // result false.
    bool TextIsGrey() const
    {
        for (int y = kTextArea.top(); y <= kTextArea.bottom(); ++y) {
            for (int x = kTextArea.left(); x <= kTextArea.right(); ++x) {
                if (!test::PixelAt(frame, x, y).IsGrey())
                    return false;
            }
        }
        return true;
    }
    // One pixel in the middle of the blue image, away from any edge of it.
    bool ImageIsGrey() const { return test::PixelAt(frame, kImageCentre.x(), kImageCentre.y()).IsGrey(); }

    Bitmap frame{kWidth, kHeight};
};

TEST(RenderFrame, EffectsReachTheLayersDrawnBeforeThem)
{
    test::TempFolder folder;
    const std::string image = folder.File("blue.bmp");
    WriteSolidImage(image, 20, 20, QColor(0, 0, 255));
    struct Case
    {
        bool ProcessText, ProcessImage;
        bool TextGrey, ImageGrey;
    };
    const Case cases[] = {
        {true, false, true, false},
        {false, true, false, true},
        {true, true, true, true},
        {false, false, false, false},
    };
    // Saturation 0 greys only the layers drawn before the effects, so each flag alone decides
    // whether its own layer turns grey.
    for (const Case& c : cases) {
        FrameEdits edits;
        edits.Effects.Saturation = 0;
        edits.Text.Text = "HH";
        edits.Text.Font.Size = 24;
        edits.Text.Font.Color = 0xFF0000;
        edits.Text.X = 2;
        edits.Text.Y = 2;
        edits.Image.File = image;
        edits.Image.X = 70;
        edits.Image.Y = 10;
        edits.Image.Alpha = 255;
        edits.Effects.ProcessText = c.ProcessText;
        edits.Effects.ProcessImage = c.ProcessImage;
        const LayeredFrame frame(edits);
        EXPECT_EQ(frame.TextIsGrey(), c.TextGrey) << c.ProcessText << c.ProcessImage;
        EXPECT_EQ(frame.ImageIsGrey(), c.ImageGrey) << c.ProcessText << c.ProcessImage;
    }
}

TEST(RenderFrame, AnUnreadableImageLeavesOnlyTheImageLayerOut)
{
    test::TempFolder folder;
    test::WriteTextFile(folder.File("not_an_image.bmp"), "BM this is text");
    test::WriteTextFile(folder.File("empty.bmp"), "");
    FrameEdits edits;
    edits.Effects.Brightness = 128;
    edits.Text.Text = "Still here";
    edits.Text.X = 3;
    // The reference has no image file at all, so it holds only the text and the brightness change.
    Bitmap expected(50, 20);
    test::FillPattern(expected);
    RenderFrame(expected, edits, 0);
    // A missing file, a text file that starts with BM, an empty file and the folder itself must
    // each leave out just the image layer and match the reference byte for byte.
    for (const std::string& path : {folder.File("missing.bmp"), folder.File("not_an_image.bmp"),
                                    folder.File("empty.bmp"), folder.Path()}) {
        edits.Image.File = path;
        Bitmap frame(50, 20);
        test::FillPattern(frame);
        RenderFrame(frame, edits, 0);
        EXPECT_TRUE(test::SameBytes(frame, expected)) << path;
    }
}

TEST(RenderFrame, TheImageFileIsReadForEveryFrame)
{
    test::TempFolder folder;
    FrameEdits edits;
    edits.Image.File = folder.File("mark.bmp");
    edits.Image.X = 2;
    edits.Image.Y = 1;
    edits.Image.TransparentStyle = 2;
    // Neither write is backdated, so the stamp is recent and the second frame reads the black
    // content instead of keeping the white one.
    for (const QColor colour : {QColor(Qt::white), QColor(Qt::black)}) {
        WriteSolidImage(edits.Image.File, 3, 3, colour);
        Bitmap frame(8, 6);
        test::Fill(frame, {10, 20, 30});
        RenderFrame(frame, edits, 0);
        // The 3x3 image at (2,1) covers x 2..4 and y 1..3, so (4,3) is its bottom-right pixel and
        // (5,3) the first pixel to its right. TransparentStyle 2 keeps the frame under white and
        // blackens it under black, so level scales 10, 20, 30 by 1 or 0.
        const std::uint8_t level = colour == Qt::white ? 1 : 0;
        EXPECT_EQ(test::PixelAt(frame, 4, 3),
                  (Bgr{std::uint8_t(10 * level), std::uint8_t(20 * level), std::uint8_t(30 * level)}));
        EXPECT_EQ(test::PixelAt(frame, 5, 3), (Bgr{10, 20, 30}));
    }
}

// A file written well before it is read: its stamp is settled, so it is read once and kept.
void Backdate(const std::string& path, std::chrono::seconds age)
{
    // The age is taken from the file clock's now() because last_write_time takes a file_time_type.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

TEST(RenderFrame, TheImageIsReadAgainWhenItsFileChanges)
{
    test::TempFolder folder;
    FrameEdits edits;
    edits.Image.File = folder.File("mark.bmp");
    edits.Image.TransparentStyle = 2; // white keeps the frame, black blackens it
    const auto render = [&] {
        Bitmap frame(4, 4);
        test::Fill(frame, {10, 20, 30});
        RenderFrame(frame, edits, 0);
        // (1,1) lies under the 3x3 image, which stays at its default position.
        return test::PixelAt(frame, 1, 1);
    };
    const Bgr kept{10, 20, 30}, blackened{0, 0, 0};
    WriteSolidImage(edits.Image.File, 3, 3, Qt::white);
    // An hour-old stamp is settled, so this first render reads the white image and keeps it.
    Backdate(edits.Image.File, std::chrono::hours(1));
    EXPECT_EQ(render(), kept);
    // The same size and time: nothing tells the new content from the old, and the image is not read again.
    const auto time = std::filesystem::last_write_time(edits.Image.File);
    WriteSolidImage(edits.Image.File, 3, 3, Qt::black);
    // Restoring the old stamp after the rewrite makes the size and time match what was kept.
    std::filesystem::last_write_time(edits.Image.File, time);
    EXPECT_EQ(render(), kept);
    // A stamp one second later is enough for the renderer to read the black content.
    std::filesystem::last_write_time(edits.Image.File, time + std::chrono::seconds(1));
    EXPECT_EQ(render(), blackened);
    std::filesystem::remove(edits.Image.File);
    // With the file gone, the image layer is left out and the frame stays untouched, which equals
    // the white result.
    EXPECT_EQ(render(), kept);
    WriteSolidImage(edits.Image.File, 3, 3, Qt::black);
    // The new file has a recent stamp, so it is read rather than taken for the kept image.
    EXPECT_EQ(render(), blackened);
}

TEST(RenderFrame, AnImageFileWithAlphaCoversTheFrameByItsAlpha)
{
    test::TempFolder folder;
    const std::string path = folder.File("logo.png");
    QImage logo(4, 2, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y) {
        logo.setPixelColor(2, y, QColor(0, 0, 255, 128));
        logo.setPixelColor(3, y, QColor(0, 0, 255, 255));
    }
    ASSERT_TRUE(logo.save(QString::fromStdString(path)));
    FrameEdits edits;
    edits.Image.File = path;
    // With X = 1, logo columns 2 and 3 land on frame x 3 and 4, and the transparent columns 0 and
    // 1 leave x 1 and 2 unchanged.
    edits.Image.X = 1;
    edits.Image.Alpha = 255;
    Bitmap frame(6, 2);
    test::Fill(frame, {10, 20, 30});
    RenderFrame(frame, edits, 0);
    // At x 3 the half-alpha blue gives about half of each frame channel plus half of 255 in blue:
    // 10/2 + 255/2 ≈ 132, 20/2 = 10, 30/2 = 15. The opaque column gives 254, as 255 weighted by
    // 255/256, while the frame's small values fall to 0.
    const Bgr row[] = {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {132, 10, 15}, {254, 0, 0}, {10, 20, 30}};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(test::PixelAt(frame, x, 1), row[x]) << "pixel " << x;
}

TEST(RenderFrame, AnImageLargerThanTheFrameIsShrunkToFitIt)
{
    test::TempFolder folder;
    const std::string path = folder.File("huge.png");
    QImage huge(2000, 1000, QImage::Format_RGB32);
    huge.fill(QColor(255, 0, 0));
    // The scale is min(100/2000, 80/1000) = 0.05, so the result is 100x50, with this blue right
    // half landing on x 50..99.
    QPainter(&huge).fillRect(huge.width() / 2, 0, huge.width() / 2, huge.height(), QColor(0, 0, 255));
    ASSERT_TRUE(huge.save(QString::fromStdString(path)));
    FrameEdits edits;
    edits.Image.File = path;
    edits.Image.Alpha = 256;
    Bitmap frame(100, 80);
    test::Fill(frame, {0, 255, 0});
    RenderFrame(frame, edits, 0);
    // 100 x 50, its left half red and its right half blue, above the frame's untouched green.
    // (The full weight 255 of 256 takes a 255 to 254.)
    EXPECT_EQ(test::PixelAt(frame, 10, 10), (Bgr{0, 0, 254}));
    EXPECT_EQ(test::PixelAt(frame, 40, 45), (Bgr{0, 0, 254}));
    EXPECT_EQ(test::PixelAt(frame, 60, 5), (Bgr{254, 0, 0}));
    // (99,49) is the bottom-right pixel of the shrunken image; (50,50) is in the first row below
    // it.
    EXPECT_EQ(test::PixelAt(frame, 99, 49), (Bgr{254, 0, 0}));
    EXPECT_EQ(test::PixelAt(frame, 50, 50), (Bgr{0, 255, 0}));
}

// Several jobs convert at once, each on its own thread, with other images and values; and one thread may
// render for one job and then another (the previews, one job after another).
TEST(RenderFrame, JobsRenderingAtOnceDrawAsEachDoesAlone)
{
    test::TempFolder folder;
    FrameEdits jobs[2];
    jobs[0].Image.File = folder.File("first.bmp");
    WriteSolidImage(jobs[0].Image.File, 20, 10, QColor(200, 40, 90));
    jobs[0].Image.X = 5;
    jobs[0].Effects = {300, 20, 100, 40, false, true};
    jobs[0].Text.Text = "One";
    jobs[1].Image.File = folder.File("second.bmp");
    WriteSolidImage(jobs[1].Image.File, 8, 30, QColor(10, 240, 60));
    jobs[1].Image.TransparentStyle = 2;
    jobs[1].Image.Y = 3;
    jobs[1].Effects = {180, -40, 400, -70, true, false};
    jobs[1].Text.Text = "Two";
    // Settled stamps let each image be read once and kept, so the threaded runs draw from the kept
    // images rather than from fresh reads.
    for (const FrameEdits& job : jobs)
        Backdate(job.Image.File, std::chrono::hours(1));
    const auto render = [](Bitmap& frame, const FrameEdits& job) {
        test::FillPattern(frame);
        RenderFrame(frame, job, 0);
    };
    Bitmap alone[2] = {Bitmap(48, 36), Bitmap(48, 36)};
    render(alone[0], jobs[0]);
    render(alone[1], jobs[1]);
    // If both jobs drew the same bytes, a thread drawing the other job's frame would go unnoticed.
    ASSERT_FALSE(test::SameBytes(alone[0], alone[1]));

    constexpr int kFrames = 40;
    // There is one counter per thread; each is written only by its own thread and read only after
    // the joins.
    int mismatches[3] = {};
    const auto convert = [&](int thread) {
        Bitmap frame(48, 36);
        for (int i = 0; i < kFrames; ++i) {
            // Threads 0 and 1 each stay on one job; thread 2 alternates 0, 1, 0, ... so that it
            // switches jobs between consecutive frames.
            const int job = thread < 2 ? thread : i % 2;
            render(frame, jobs[job]);
            mismatches[thread] += !test::SameBytes(frame, alone[job]);
        }
    };
    std::thread first(convert, 0), second(convert, 1), alternating(convert, 2);
    first.join();
    second.join();
    alternating.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
    EXPECT_EQ(mismatches[2], 0);
}

// The conversion and the previews render on their decoding threads, not on the window thread.
TEST(RenderFrame, DrawsTheSameOnAnotherThread)
{
    FrameEdits edits;
    edits.Text.Text = "Worker";
    edits.Text.Font.Style = StyleBits(FontStyle::Italic);
    edits.Text.Y = 4;
    edits.Effects.Contrast = 40;
    edits.Effects.ProcessText = true;
    Bitmap here(60, 24), there(60, 24);
    test::FillPattern(here);
    test::FillPattern(there);
    RenderFrame(here, edits, 0);
    // The worker uses the same edits and its own frame, and is joined before the bytes are
    // compared.
    std::thread worker([&] { RenderFrame(there, edits, 0); });
    worker.join();
    EXPECT_TRUE(test::SameBytes(here, there));
}

} // namespace
} // namespace varno
