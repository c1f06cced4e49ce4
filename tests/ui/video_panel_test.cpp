/*
 * Checks the panel that shows the player's pictures by building each DisplayImage by hand, handing
 * it to Present, and reading back what the widget paints. The fixture shows a 200 x 100 panel
 * first, so Open, resize and the resize handler act on a visible widget; one test places a panel
 * in an unshown window instead. A picture carries the size of the area it was fitted to and its
 * place in that area, and the panel scales that area into its own size and paints the rest black.
 * One test presents from a second thread while the main thread paints.
 */
#include "ui/preview/video_panel.h"

#include <QApplication>
#include <QImage>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace varno::test {
namespace {

// A picture of width x height, its left half `left` and its right half `right`, placed at (x, y) of an
// area. The fourth byte of each pixel is left 0, as the player leaves it.
std::shared_ptr<DisplayImage> TwoColourImage(QSize area, QRect place, QColor left, QColor right)
{
    // The image gives both the area the player fitted it to and its rectangle in that area; the
    // resize test relies on the panel scaling that area to its own size.
    auto image = std::make_shared<DisplayImage>();
    image->AreaWidth = area.width();
    image->AreaHeight = area.height();
    image->Left = place.x();
    image->Top = place.y();
    image->Width = place.width();
    image->Height = place.height();
    // Eight spare bytes per row make Stride differ from Width * 4, so rows must be stepped by
    // Stride: for a width of 100 that is 408 bytes.
    image->Stride = place.width() * 4 + 8; // rows with padding
    // Zero-filled, which leaves both the fourth byte of each pixel and the row padding at 0.
    image->Pixels.assign(static_cast<std::size_t>(image->Stride) * image->Height, 0);
    for (int y = 0; y < image->Height; ++y)
        for (int x = 0; x < image->Width; ++x) {
            // Columns below Width / 2 take `left`: for a width of 100, x 0 to 49 are left and 50
            // to 99 are right.
            const QColor colour = x < image->Width / 2 ? left : right;
            std::uint8_t* pixel = &image->Pixels[static_cast<std::size_t>(y) * image->Stride + x * 4];
            // Within each four-byte pixel the order is blue, green, red.
            pixel[0] = static_cast<std::uint8_t>(colour.blue());
            pixel[1] = static_cast<std::uint8_t>(colour.green());
            pixel[2] = static_cast<std::uint8_t>(colour.red());
        }
    return image;
}

class VideoPanelTest : public testing::Test
{
protected:
    // Shown, with one pass of events, so the panel has its 200 x 100 size before any test body
    // runs.
    VideoPanelTest()
    {
        panel_.resize(200, 100);
        panel_.show();
        QApplication::processEvents();
    }

    // Renders the panel into a pixmap, so the colour read is what was painted, not the bytes
    // presented.
    QColor PixelAt(int x, int y) { return panel_.grab().toImage().pixelColor(x, y); }

    ui::VideoPanel panel_;
};

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

TEST_F(VideoPanelTest, TheAreaIsThePanelsOwnSize)
{
    std::string error;
    // Opening at 1920 x 1080 leaves the area at the panel's own 200 x 100.
    EXPECT_TRUE(panel_.Open(1920, 1080, error)) << error;
    EXPECT_EQ(panel_.AreaWidth(), 200);
    EXPECT_EQ(panel_.AreaHeight(), 100);
}

// A panel placed inside a window not shown yet has its new area at once, so the player fits its first
// pictures to it.
TEST(VideoPanelPlace, AHiddenPanelPlacedTakesItsNewAreaAtOnce)
{
    QWidget window;
    ui::VideoPanel panel(&window);
    panel.Place(QRect(17, 1, 336, 251));
    EXPECT_EQ(panel.geometry(), QRect(17, 1, 336, 251));
    EXPECT_EQ(panel.AreaWidth(), 336);
    EXPECT_EQ(panel.AreaHeight(), 251);
}

TEST_F(VideoPanelTest, DrawsTheLatestPictureAtItsPlaceOnBlackUntilClosed)
{
    // The area matches the panel, so the picture is drawn unscaled at (50, 25) to (150, 75): red
    // for x 50 to 99, green for x 100 to 149.
    panel_.Present(TwoColourImage({200, 100}, {50, 25, 100, 50}, kRed, kGreen));
    QApplication::processEvents();
    struct Probe
    {
        int x, y;
        QColor expected;
    };
    // (49, 50) and (150, 50) are the pixels just outside the picture's left and right edges.
    const Probe probes[] = {{60, 30, kRed},    {140, 70, kGreen}, {10, 10, kBlack},
                            {190, 90, kBlack}, {49, 50, kBlack},  {150, 50, kBlack}};
    // Each grab repaints, so the second pass shows the picture is still drawn after a paint.
    for (int repaint = 0; repaint < 2; ++repaint)
        for (const Probe& probe : probes)
            EXPECT_EQ(PixelAt(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;

    panel_.Close();
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(60, 30), kBlack);
    EXPECT_EQ(PixelAt(140, 70), kBlack);
}

TEST_F(VideoPanelTest, AResizeTellsThePlayerAndKeepsThePictureFittedMeanwhile)
{
    std::vector<QSize> heard;
    panel_.SetResizeHandler([&](int width, int height) { heard.emplace_back(width, height); });
    panel_.Present(TwoColourImage({200, 100}, {50, 25, 100, 50}, kRed, kGreen));

    panel_.resize(400, 300);
    QApplication::processEvents();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), QSize(400, 300));
    EXPECT_EQ(panel_.AreaWidth(), 400);
    EXPECT_EQ(panel_.AreaHeight(), 300);

    // The 200 x 100 area scaled by 2 into 400 x 300 sits 50 pixels down: the picture covers (100, 100)
    // to (300, 200).
    EXPECT_EQ(PixelAt(110, 110), kRed);
    EXPECT_EQ(PixelAt(290, 190), kGreen);
    EXPECT_EQ(PixelAt(95, 150), kBlack);
    EXPECT_EQ(PixelAt(200, 95), kBlack);
    EXPECT_EQ(PixelAt(200, 205), kBlack);

    // An empty handler detaches the listener; a later resize must leave the recorded sizes
    // unchanged.
    panel_.SetResizeHandler({});
    const std::size_t heardBefore = heard.size();
    panel_.resize(300, 300);
    QApplication::processEvents();
    EXPECT_EQ(heard.size(), heardBefore) << "a detached player hears nothing";
}

TEST_F(VideoPanelTest, IgnoresAPictureWhosePixelsDoNotCoverIt)
{
    auto image = TwoColourImage({200, 100}, {0, 0, 200, 100}, kRed, kGreen);
    // Only the first 50 of the 100 rows keep their bytes, so Stride * Height exceeds the buffer
    // and the whole picture must be skipped; (10, 90) lies in a row with no bytes.
    image->Pixels.resize(image->Pixels.size() / 2);
    panel_.Present(image);
    QApplication::processEvents();
    EXPECT_EQ(PixelAt(10, 90), kBlack);
}

TEST_F(VideoPanelTest, PaintsWhileAnotherThreadPresents)
{
    // Each picture is a single colour over the whole area, so any sample that is neither red nor
    // green means the paint showed something other than one presented picture.
    const auto red = TwoColourImage({200, 100}, {0, 0, 200, 100}, kRed, kRed);
    const auto green = TwoColourImage({200, 100}, {0, 0, 200, 100}, kGreen, kGreen);
    panel_.Present(red);
    std::atomic<bool> done = false;
    // Alternates red and green until `done` is set; the atomic flag lets this thread see the stop.
    std::thread player([&] {
        for (int i = 0; !done; ++i)
            panel_.Present(i % 2 ? red : green);
    });
    for (int i = 0; i < 50; ++i) {
        QApplication::processEvents();
        const QColor shown = PixelAt(100, 50);
        EXPECT_TRUE(shown == kRed || shown == kGreen) << shown.name().toStdString();
    }
    // The thread captures panel_ by reference, so it is stopped and joined before the fixture is
    // destroyed.
    done = true;
    player.join();
}

} // namespace
} // namespace varno::test
