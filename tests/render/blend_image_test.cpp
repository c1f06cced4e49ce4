#include "frame_pixels.h"
#include "render/blend_image.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

QImage SolidImage(int width, int height, Bgr pixel)
{
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(QColor(pixel.R, pixel.G, pixel.B));
    return image;
}

// Blends a one-pixel frame and a one-pixel image.
Bgr BlendOne(Bgr frame, Bgr image, int alpha, int mode)
{
    Bitmap bitmap(1, 1);
    test::Fill(bitmap, frame);
    BlendImage(bitmap, SolidImage(1, 1, image), 0, 0, alpha, mode);
    return test::PixelAt(bitmap, 0, 0);
}

TEST(BlendImage, CombinesChannelByChannel)
{
    struct Case
    {
        Bgr Frame, Image;
        int Alpha, Mode;
        Bgr Expected;
    };
    const Case cases[] = {
        // Weighted: alpha 128 is the floor of the mean, 255 nearly the image, 0 the frame.
        {{10, 101, 255}, {21, 0, 254}, 128, 1, {15, 50, 254}},
        {{0, 0, 0}, {255, 255, 255}, 255, 1, {254, 254, 254}},
        {{0, 0, 0}, {255, 255, 255}, 0, 1, {0, 0, 0}},
        {{40, 80, 120}, {200, 100, 0}, 64, 1, {80, 85, 90}},
        // Alpha outside 0...255 acts as the nearest end.
        {{0, 0, 0}, {255, 255, 255}, 300, 1, {254, 254, 254}},
        {{40, 80, 120}, {255, 255, 255}, -20, 1, {40, 80, 120}},
        // Any other mode multiplies: white keeps the frame, black blackens it, alpha is unused.
        {{40, 80, 120}, {255, 255, 255}, 0, 2, {40, 80, 120}},
        {{40, 80, 120}, {0, 0, 0}, 255, 2, {0, 0, 0}},
        {{200, 100, 255}, {128, 51, 2}, 77, 0, {100, 20, 2}},
        {{200, 100, 255}, {128, 51, 2}, 168, 7, {100, 20, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendOne(c.Frame, c.Image, c.Alpha, c.Mode), c.Expected)
            << "alpha " << c.Alpha << ", mode " << c.Mode;
    }
}

// An image whose pixels all differ, so a misplaced pixel shows.
QImage NumberedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(10 * x + 1, 20 * y + 2, 3));
    }
    return image;
}

TEST(BlendImage, PlacesTheImageAndCutsItAtTheFrameEdges)
{
    constexpr int kWidth = 12, kHeight = 9;
    struct Case
    {
        int X, Y, ImageWidth, ImageHeight;
        QRect Covered;
    };
    const Case cases[] = {
        {5, 2, 4, 3, QRect(5, 2, 4, 3)},
        {0, 0, 20, 20, QRect(0, 0, kWidth, kHeight)},
        {kWidth - 2, 1, 4, 3, QRect(kWidth - 2, 1, 2, 3)},
        {3, kHeight - 1, 4, 3, QRect(3, kHeight - 1, 4, 1)},
        {kWidth, 0, 4, 3, QRect()},
        {0, kHeight, 4, 3, QRect()},
        // Past the left and top edges the image is cut as well, never written before the frame.
        {-2, -1, 4, 3, QRect(0, 0, 2, 2)},
        {-4, 0, 4, 3, QRect()},
        {-2147483647 - 1, 2147483647, 4, 3, QRect()},
    };
    for (const Case& c : cases) {
        Bitmap frame(kWidth, kHeight);
        const QImage image = NumberedImage(c.ImageWidth, c.ImageHeight);
        BlendImage(frame, image, c.X, c.Y, 255, 1);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                Bgr expected{};
                if (c.Covered.contains(x, y)) {
                    const QColor source = image.pixelColor(x - c.X, y - c.Y);
                    const auto weighted = [](int level) {
                        return static_cast<std::uint8_t>(level * 255 >> 8);
                    };
                    expected = {weighted(source.blue()), weighted(source.green()), weighted(source.red())};
                }
                ASSERT_EQ(test::PixelAt(frame, x, y), expected)
                    << "pixel " << x << "," << y << " for an image at " << c.X << "," << c.Y;
            }
        }
    }
}

TEST(BlendImage, ImagesOfOtherFormatsAreTakenAsTheirColours)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0));
    Bitmap frame(2, 2);
    BlendImage(frame, image, 0, 0, 255, 1);
    EXPECT_EQ(test::PixelAt(frame, 1, 1), (Bgr{0, 0, 254}));
}

// Logos are drawn on transparent ground: each pixel's alpha says how much of it covers the frame.
TEST(BlendImage, PixelsWithAlphaBlendByIt)
{
    struct Case
    {
        Bgr Frame;
        QColor Image; // with its alpha
        QImage::Format Format;
        int Alpha, Mode;
        Bgr Expected;
    };
    const QColor white(255, 255, 255);
    const auto translucent = [](QColor colour, int alpha) {
        colour.setAlpha(alpha);
        return colour;
    };
    const Case cases[] = {
        // Opaque pixels blend as an image without alpha does.
        {{0, 0, 0}, white, QImage::Format_ARGB32, 255, 1, {254, 254, 254}},
        {{40, 80, 120}, QColor(0, 100, 200), QImage::Format_ARGB32, 64, 1, {80, 85, 90}},
        {{200, 100, 255}, QColor(2, 51, 128), QImage::Format_ARGB32, 77, 2, {100, 20, 2}},
        // Transparent pixels leave the frame, whatever the mode and weight.
        {{40, 80, 120}, translucent(white, 0), QImage::Format_ARGB32, 255, 1, {40, 80, 120}},
        {{40, 80, 120}, translucent(Qt::black, 0), QImage::Format_ARGB32, 255, 2, {40, 80, 120}},
        // Half covering: the weight halves in mode 1; mode 2 mixes the multiplied pixel half and half.
        {{0, 0, 0}, translucent(white, 128), QImage::Format_ARGB32, 255, 1, {127, 127, 127}},
        {{40, 80, 120}, translucent(QColor(0, 100, 200), 128), QImage::Format_ARGB32, 128, 1, {80, 85, 90}},
        {{200, 100, 50}, translucent(Qt::black, 128), QImage::Format_ARGB32, 0, 2, {99, 49, 24}},
        // Premultiplied pixels are taken as their colour and alpha.
        {{0, 0, 0}, translucent(white, 128), QImage::Format_ARGB32_Premultiplied, 255, 1, {127, 127, 127}},
    };
    for (const Case& c : cases) {
        QImage image(1, 1, c.Format);
        image.fill(c.Image);
        Bitmap frame(1, 1);
        test::Fill(frame, c.Frame);
        BlendImage(frame, image, 0, 0, c.Alpha, c.Mode);
        EXPECT_EQ(test::PixelAt(frame, 0, 0), c.Expected)
            << "image alpha " << c.Image.alpha() << ", weight " << c.Alpha << ", mode " << c.Mode;
    }
}

} // namespace
} // namespace varno
