/*
 * Tests ReadWatermarkImage and CanReadWatermarkImage, which load a watermark image file for a
 * given frame size. Images are saved with Qt into a temp folder in several formats and read back,
 * and the tests check the size after fitting into the frame, the pixel format, and the refusal of
 * files that are not images.
 */
#include "render/watermark_image_file.h"
#include "support/temp_folder.h"

#include <QImage>
#include <gtest/gtest.h>

namespace varno {
namespace {

void WriteImage(const std::string& path, QSize size, QImage::Format format)
{
    QImage image(size, format);
    // The fill is opaque, so only the format decides whether the saved file carries alpha.
    image.fill(QColor(10, 200, 30, 255));
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// Only what fits the picture can show: a larger image keeps its proportions and shrinks into the frame.
TEST(ReadWatermarkImage, ImagesLargerThanTheFrameShrinkToFitIt)
{
    struct Case
    {
        QSize Image, Frame, Read;
    };
    // The scale is the smaller ratio: 400x200 in 100x80 takes min(0.25, 0.4) to 100x50, 30x300
    // takes 80/300 to 8x80, and 120x20 takes 100/120 to 16.67 rows, cut to 16. Images that already
    // fit keep their size.
    const Case cases[] = {
        {{400, 200}, {100, 80}, {100, 50}}, {{30, 300}, {100, 80}, {8, 80}},
        {{500, 1}, {100, 80}, {100, 1}},    {{50, 40}, {100, 80}, {50, 40}},
        {{100, 80}, {100, 80}, {100, 80}},  {{120, 20}, {100, 80}, {100, 16}},
        {{400, 300}, {0, 0}, {400, 300}}, // no frame to fit
    };
    test::TempFolder folder;
    for (const char* extension : {"png", "bmp", "jpg"}) {
        for (const Case& c : cases) {
            const std::string path = folder.File(std::string("image.") + extension);
            WriteImage(path, c.Image, QImage::Format_RGB32);
            EXPECT_EQ(ReadWatermarkImage(path, c.Frame).size(), c.Read)
                << extension << " " << c.Image.width() << "x" << c.Image.height() << " in " << c.Frame.width()
                << "x" << c.Frame.height();
        }
    }
}

TEST(ReadWatermarkImage, KeepsAnAlphaChannelAndReadsOnlyImages)
{
    test::TempFolder folder;
    WriteImage(folder.File("alpha.png"), {4, 4}, QImage::Format_ARGB32);
    WriteImage(folder.File("opaque.png"), {4, 4}, QImage::Format_RGB32);
    test::WriteTextFile(folder.File("text.png"), "\x89PNG but not really");
    const QSize frame(100, 100);
    EXPECT_EQ(ReadWatermarkImage(folder.File("alpha.png"), frame).format(), QImage::Format_ARGB32);
    // An image with alpha stays ARGB32, while an opaque one comes back as BGR888.
    EXPECT_EQ(ReadWatermarkImage(folder.File("opaque.png"), frame).format(), QImage::Format_BGR888);
    // Text behind a PNG-like start, a missing file and an empty name all give a null image and are
    // refused by the check.
    for (const std::string name : {"text.png", "missing.png", ""}) {
        EXPECT_TRUE(ReadWatermarkImage(folder.File(name), frame).isNull()) << name;
        EXPECT_FALSE(CanReadWatermarkImage(folder.File(name))) << name;
    }
    EXPECT_TRUE(CanReadWatermarkImage(folder.File("alpha.png")));
}

} // namespace
} // namespace varno
