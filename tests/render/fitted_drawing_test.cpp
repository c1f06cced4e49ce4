/*
 * These tests check fitting a picture into an area without changing its shape. FitRectKeepAspect
 * centres the source's aspect ratio in a destination rectangle. DrawFitted stretches a bitmap into
 * the fitted part of the painter's clip rectangle, or of an area passed in, and returns the
 * rectangle it used. The tests read painted canvas pixels to see where the bitmap landed.
 */
#include "frame_pixels.h"
#include "render/fitted_drawing.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(FitRectKeepAspect, CentresTheSourceShapeInTheDestination)
{
    struct Case
    {
        QSize Source;
        QRect Destination;
        QRect Expected;
    };
    // The fitted size is what remains after the two rounded margins. So 320 - 2 * 92 gives 136,
    // not the exact 135.
    const Case cases[] = {
        // Wider than the destination: bands above and below.
        {{1280, 720}, {0, 0, 320, 240}, {0, 30, 320, 180}},
        {{1280, 720}, {10, 20, 320, 240}, {10, 50, 320, 180}},
        // Taller: bands left and right; a margin of 92.5 goes to the even neighbour 92.
        {{720, 1280}, {0, 0, 320, 240}, {92, 0, 136, 240}},
        // A margin of 1.5 goes to 2.
        {{100, 97}, {0, 0, 100, 100}, {0, 2, 100, 96}},
        {{640, 480}, {5, 5, 320, 240}, {5, 5, 320, 240}},
        // Nothing to fit, or nowhere to fit it: the destination as it is.
        {{0, 480}, {0, 0, 320, 240}, {0, 0, 320, 240}},
        {{640, 480}, {3, 4, 0, 240}, {3, 4, 0, 240}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitRectKeepAspect(c.Source, c.Destination), c.Expected)
            << c.Source.width() << "x" << c.Source.height();
    }
}

TEST(PreviewBackground, IsLightBlue)
{
    EXPECT_EQ(QColor(PreviewBackground), QColor(166, 202, 240));
}

QImage Canvas()
{
    // Every pixel starts as the background colour, so any pixel that DrawFitted leaves alone still
    // compares equal to it.
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(PreviewBackground);
    return canvas;
}

TEST(DrawFitted, StretchesTheBitmapIntoTheFittedRectangle)
{
    Bitmap bitmap(200, 100);
    // The bytes B 0, G 0, R 255 should appear as red on the canvas. That shows the channel order
    // is kept while drawing.
    test::Fill(bitmap, {0, 0, 255});
    QImage canvas = Canvas();
    {
        QPainter painter(&canvas);
        // The painter lives in an inner scope so that painting ends before the canvas is read. A
        // 200 x 100 bitmap fitted into 100 x 100 becomes 100 x 50 at y 25.
        EXPECT_EQ(DrawFitted(painter, bitmap), QRect(0, 25, 100, 50));
    }
    for (int y = 0; y < canvas.height(); ++y) {
        const QColor expected = y >= 25 && y < 75 ? QColor(255, 0, 0) : QColor(PreviewBackground);
        ASSERT_EQ(canvas.pixelColor(0, y), expected) << "row " << y;
        ASSERT_EQ(canvas.pixelColor(99, y), expected) << "row " << y;
    }
}

TEST(DrawFitted, FitsIntoTheClipRectangleOrTheGivenArea)
{
    Bitmap bitmap(10, 10);
    test::Fill(bitmap, {0, 255, 0});
    QImage clipped = Canvas(), given = Canvas();
    {
        QPainter painter(&clipped);
        // A 10 x 10 bitmap in this 40 x 100 area fits as 40 x 40 starting at (20, 30). That is why
        // rows 30 to 69 are green.
        painter.setClipRect(QRect(20, 0, 40, 100));
        DrawFitted(painter, bitmap);
    }
    {
        QPainter painter(&given);
        DrawFitted(painter, bitmap, QRect(20, 0, 40, 100));
    }
    // Identical canvases show that the clip rectangle takes the place of an explicit area when
    // none is given.
    EXPECT_EQ(clipped, given);
    EXPECT_EQ(given.pixelColor(40, 50), QColor(0, 255, 0));
    EXPECT_EQ(given.pixelColor(40, 29), QColor(PreviewBackground));
    EXPECT_EQ(given.pixelColor(40, 30), QColor(0, 255, 0));
    EXPECT_EQ(given.pixelColor(40, 69), QColor(0, 255, 0));
    EXPECT_EQ(given.pixelColor(40, 70), QColor(PreviewBackground));
}

TEST(DrawFitted, AnEmptyBitmapDrawsNothing)
{
    // A default Bitmap has no pixels. The returned rectangle must be empty and the canvas must
    // stay byte for byte as it was.
    Bitmap bitmap;
    QImage canvas = Canvas();
    {
        QPainter painter(&canvas);
        EXPECT_TRUE(DrawFitted(painter, bitmap).isEmpty());
    }
    EXPECT_EQ(canvas, Canvas());
}

} // namespace
} // namespace varno
