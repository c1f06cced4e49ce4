/*
 * Shows one frame through the previewer and checks the window it opens: an on-top tool window
 * sized to the picture that paints it, and that once closed it refuses later frames.
 */
#include "devices/qt/previewer.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(Previewer, ShowsThePictureWithItsTimeUntilTheUserClosesIt)
{
    Bitmap picture(64, 48);
    picture.Row(10)[3 * 5 + 2] = 255; // one red pixel at (5, 10)
    ui::Previewer previewer;

    EXPECT_TRUE(previewer.ShowFrame(picture, 7, 1'500'000));
    ui::PreviewerWindow* window = previewer.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(64, 48));
    // Times are in microseconds, so 1'500'000 reads as 00:00:01.500.
    EXPECT_EQ(window->windowTitle(), "00:00:01.500");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::Tool);
    EXPECT_EQ(window->grab().toImage().pixelColor(5, 10), QColor(255, 0, 0));

    window->close();
    EXPECT_FALSE(previewer.ShowFrame(picture, 8, 1'540'000));
    EXPECT_EQ(window->windowTitle(), "00:00:01.500") << "a closed window shows nothing more";
}

} // namespace
} // namespace varno::test
