#include "frame_pixels.h"
#include "render/render_frame.h"
#include "support/temp_folder.h"

#include <QImage>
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
    const Case cases[] = {
        {true, false, {RenderLayer::Text, RenderLayer::Effects, RenderLayer::Image}},
        {false, true, {RenderLayer::Image, RenderLayer::Effects, RenderLayer::Text}},
        {true, true, {RenderLayer::Text, RenderLayer::Image, RenderLayer::Effects}},
        {false, false, {RenderLayer::Effects, RenderLayer::Text, RenderLayer::Image}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerOrder(c.ProcessText, c.ProcessImage), c.Order) << c.ProcessText << c.ProcessImage;
}

void WriteSolidImage(const std::string& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

TEST(RenderFrame, OnlyJobsWithEditsChangeTheFrame)
{
    test::TempFolder folder;
    const std::string image = folder.File("mark.bmp");
    WriteSolidImage(image, 6, 4, Qt::white);
    struct Case
    {
        const char* Edit;
        std::function<void(JobRecord&)> Apply;
        bool Changes;
    };
    const Case cases[] = {
        {"nothing", [](JobRecord&) {}, false},
        {"layer order only",
         [](JobRecord& job) {
             job.ProcessText = true;
             job.ProcessImage = true;
         },
         false},
        {"font, positions and blend settings only",
         [](JobRecord& job) {
             job.TextFont.Size = 30;
             job.TextX = 4;
             job.ImageY = 3;
             job.ImageAlpha = 255;
             job.TransparentStyle = 2;
         },
         false},
        {"brightness", [](JobRecord& job) { job.Brightness = 254; }, true},
        {"contrast", [](JobRecord& job) { job.Contrast = 30; }, true},
        {"saturation", [](JobRecord& job) { job.Saturation = 256; }, true},
        {"exposure", [](JobRecord& job) { job.Exposure = 50; }, true},
        {"text", [](JobRecord& job) { job.WatermarkText = "x"; }, true},
        {"image", [&](JobRecord& job) { job.WatermarkImage = image; }, true},
    };
    for (const Case& c : cases) {
        JobRecord job;
        c.Apply(job);
        Bitmap original(40, 20), frame;
        test::FillPattern(original);
        test::CopyBitmap(original, frame);
        RenderFrame(frame, job);
        EXPECT_EQ(HasFrameEdits(job), c.Changes) << c.Edit;
        EXPECT_EQ(!test::SameBytes(frame, original), c.Changes) << c.Edit;
    }
}

// Red text on the left, a blue image on the right, white around them; saturation 0 turns what the
// effects reach grey.
struct LayeredFrame
{
    static constexpr int kWidth = 100, kHeight = 40;
    static constexpr QRect kTextArea{0, 0, 60, kHeight};
    static constexpr QPoint kImageCentre{80, 20};

    explicit LayeredFrame(const JobRecord& job)
    {
        test::Fill(frame, {255, 255, 255});
        RenderFrame(frame, job);
    }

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
    for (const Case& c : cases) {
        JobRecord job;
        job.Saturation = 0;
        job.WatermarkText = "HH";
        job.TextFont.Size = 24;
        job.TextFont.Color = 0xFF0000;
        job.TextX = 2;
        job.TextY = 2;
        job.WatermarkImage = image;
        job.ImageX = 70;
        job.ImageY = 10;
        job.ImageAlpha = 255;
        job.ProcessText = c.ProcessText;
        job.ProcessImage = c.ProcessImage;
        const LayeredFrame frame(job);
        EXPECT_EQ(frame.TextIsGrey(), c.TextGrey) << c.ProcessText << c.ProcessImage;
        EXPECT_EQ(frame.ImageIsGrey(), c.ImageGrey) << c.ProcessText << c.ProcessImage;
    }
}

TEST(RenderFrame, AnUnreadableImageLeavesOnlyTheImageLayerOut)
{
    test::TempFolder folder;
    test::WriteTextFile(folder.File("not_an_image.bmp"), "BM this is text");
    test::WriteTextFile(folder.File("empty.bmp"), "");
    JobRecord job;
    job.Brightness = 128;
    job.WatermarkText = "Still here";
    job.TextX = 3;
    Bitmap expected(50, 20);
    test::FillPattern(expected);
    RenderFrame(expected, job);
    for (const std::string& path : {folder.File("missing.bmp"), folder.File("not_an_image.bmp"),
                                    folder.File("empty.bmp"), folder.Path()}) {
        job.WatermarkImage = path;
        Bitmap frame(50, 20);
        test::FillPattern(frame);
        RenderFrame(frame, job);
        EXPECT_TRUE(test::SameBytes(frame, expected)) << path;
    }
}

TEST(RenderFrame, TheImageFileIsReadForEveryFrame)
{
    test::TempFolder folder;
    JobRecord job;
    job.WatermarkImage = folder.File("mark.bmp");
    job.ImageX = 2;
    job.ImageY = 1;
    job.TransparentStyle = 2;
    for (const QColor colour : {QColor(Qt::white), QColor(Qt::black)}) {
        WriteSolidImage(job.WatermarkImage, 3, 3, colour);
        Bitmap frame(8, 6);
        test::Fill(frame, {10, 20, 30});
        RenderFrame(frame, job);
        const std::uint8_t level = colour == Qt::white ? 1 : 0;
        EXPECT_EQ(test::PixelAt(frame, 4, 3),
                  (Bgr{std::uint8_t(10 * level), std::uint8_t(20 * level), std::uint8_t(30 * level)}));
        EXPECT_EQ(test::PixelAt(frame, 5, 3), (Bgr{10, 20, 30}));
    }
}

// The conversion and the previews render on their decoding threads, not on the window thread.
TEST(RenderFrame, DrawsTheSameOnAnotherThread)
{
    JobRecord job;
    job.WatermarkText = "Worker";
    job.TextFont.Style = StyleBits(FontStyle::Italic);
    job.TextY = 4;
    job.Contrast = 40;
    job.ProcessText = true;
    Bitmap here(60, 24), there(60, 24);
    test::FillPattern(here);
    test::FillPattern(there);
    RenderFrame(here, job);
    std::thread worker([&] { RenderFrame(there, job); });
    worker.join();
    EXPECT_TRUE(test::SameBytes(here, there));
}

} // namespace
} // namespace varno
