/*
 * Checks that DisplayAspect picks the aspect to show and FitIntoArea centres the largest rectangle
 * of that aspect in the area, with even width and height.
 */
#include "player/display_fit.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

struct FitCase
{
    const char* Name;
    // Below zero takes the area's aspect, zero the picture's own with its sample aspect, above
    // zero forces that aspect.
    float Forced;
    int PictureWidth;
    int PictureHeight;
    double SampleAspect;
    int AreaWidth;
    int AreaHeight;
    DisplayRect Expected;
};

TEST(DisplayFit, ThePictureTakesTheAspectAskedForCentredInTheArea)
{
    // 320 x 240 with sample aspect 4/3 is 16:9; in 640 x 480 that is 640 x 360 with (480 - 360) /
    // 2 = 60 above. A sample aspect of 0 or -1 counts as square.
    const FitCase cases[] = {
        {"the area's aspect fills a 16:9 panel", -1, 320, 240, 0, 640, 360, {0, 0, 640, 360}},
        {"the picture's own 4:3 has bars at both sides", 0, 320, 240, 0, 640, 360, {80, 0, 480, 360}},
        {"a forced 16:9 has bars above and below", 16.0f / 9, 320, 240, 0, 640, 480, {0, 60, 640, 360}},
        {"a wide sample aspect widens the picture", 0, 320, 240, 4.0 / 3, 640, 480, {0, 60, 640, 360}},
        {"no sample aspect counts as square", 0, 200, 100, -1, 300, 300, {0, 75, 300, 150}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const double aspect = DisplayAspect(c.Forced, c.AreaWidth, c.AreaHeight, c.SampleAspect,
                                            c.PictureWidth, c.PictureHeight);
        const DisplayRect rect = FitIntoArea(aspect, c.AreaWidth, c.AreaHeight);
        EXPECT_EQ(rect.Left, c.Expected.Left);
        EXPECT_EQ(rect.Top, c.Expected.Top);
        EXPECT_EQ(rect.Width, c.Expected.Width);
        EXPECT_EQ(rect.Height, c.Expected.Height);
        EXPECT_EQ(rect.Width % 2, 0);
        EXPECT_EQ(rect.Height % 2, 0);
    }
}

TEST(DisplayFit, WithoutAnAreaTheAspectIsThePictures)
{
    // With no area, -1 falls back to the picture's aspect; a picture with no size gives 1.
    EXPECT_DOUBLE_EQ(DisplayAspect(-1, 0, 0, 0, 320, 240), 4.0 / 3);
    EXPECT_DOUBLE_EQ(DisplayAspect(0, 0, 0, 0, 0, 0), 1.0);
}

} // namespace
} // namespace varno
