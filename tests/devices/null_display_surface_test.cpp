/*
 * Checks the display surface that draws nowhere: its area starts at 640 x 480 or the size it is
 * built with, takes the size given to Open unless told to keep its own, rejects an empty size
 * unchanged, keeps the last picture until Close, and calls a resize handler once the new size is
 * stored.
 */
#include "devices/null_display_surface.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace varno::test {
namespace {

using Sizing = NullDisplaySurface::Sizing;

TEST(NullDisplaySurface, TakesTheOpenSizeUnlessItKeepsItsOwn)
{
    struct Case
    {
        Sizing sizing;
        int expectedWidth;
        int expectedHeight;
    };
    // Built at 400 x 300 and opened at 1280 x 720, the area either takes the open size or stays
    // 400 x 300.
    for (const Case& c : {Case{Sizing::TakesOpenSize, 1280, 720}, Case{Sizing::KeepsOwnSize, 400, 300}}) {
        NullDisplaySurface surface(400, 300, c.sizing);
        std::string error;
        EXPECT_TRUE(surface.Open(1280, 720, error)) << error;
        EXPECT_EQ(surface.AreaWidth(), c.expectedWidth);
        EXPECT_EQ(surface.AreaHeight(), c.expectedHeight);
    }
    NullDisplaySurface fresh;
    EXPECT_EQ(fresh.AreaWidth(), 640);
    EXPECT_EQ(fresh.AreaHeight(), 480);
}

TEST(NullDisplaySurface, RefusesAnEmptyArea)
{
    NullDisplaySurface surface;
    std::string error;
    EXPECT_FALSE(surface.Open(0, 480, error));
    EXPECT_EQ(error, "Invalid display size 0x480");
    // The failed Open leaves the default width in place.
    EXPECT_EQ(surface.AreaWidth(), 640);
}

TEST(NullDisplaySurface, KeepsTheLastPictureUntilClosed)
{
    NullDisplaySurface surface;
    auto first = std::make_shared<DisplayImage>();
    auto second = std::make_shared<DisplayImage>();
    EXPECT_EQ(surface.LastImage(), nullptr);

    surface.Present(first);
    surface.Present(second);
    EXPECT_EQ(surface.PresentedCount(), 2);
    EXPECT_EQ(surface.LastImage(), second);

    surface.Close();
    EXPECT_EQ(surface.LastImage(), nullptr);
    // Close drops the picture but keeps the count of pictures presented.
    EXPECT_EQ(surface.PresentedCount(), 2);
}

TEST(NullDisplaySurface, ResizeTellsTheHandlerWhichMayReadTheNewSize)
{
    NullDisplaySurface surface(640, 480, Sizing::KeepsOwnSize);
    std::vector<std::pair<int, int>> heard;
    surface.SetResizeHandler([&](int width, int height) {
        heard.emplace_back(width, height);
        // The handler runs after the size is stored, so reading it inside sees 800 x 450.
        EXPECT_EQ(surface.AreaWidth(), width);
        EXPECT_EQ(surface.AreaHeight(), height);
    });
    surface.Resize(800, 450);
    surface.SetResizeHandler({});
    // With the handler cleared, resizing still changes the area but nothing more is heard.
    surface.Resize(320, 200);

    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{800, 450}}));
    EXPECT_EQ(surface.AreaWidth(), 320);
}

} // namespace
} // namespace varno::test
