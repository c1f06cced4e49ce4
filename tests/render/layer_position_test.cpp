#include "render/layer_position.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(PercentToFramePixels, EachSideTimesItsPercentageRoundedDown)
{
    struct Case
    {
        PercentPosition Percent;
        int Width, Height;
        FramePixels Pixels;
    };
    const Case cases[] = {
        {{50, 25}, 640, 480, {320, 120}}, // the effect dialog's own example
        {{0, 0}, 640, 480, {0, 0}},
        {{100, 100}, 640, 480, {640, 480}}, // the right and bottom edges: nothing of the layer shows
        {{50, 50}, 161, 121, {80, 60}},     // odd sides round down
        {{10, 60}, 176, 144, {17, 86}},
        {{29, 57}, 100, 100, {29, 57}}, // whole percentages of 100 exactly, not a binary fraction short
        {{99, 1}, 1920, 1080, {1900, 10}},
        {{33, 67}, 1280, 720, {422, 482}},
        {{101, -1}, 640, 480, {640, 0}}, // beyond the range: the nearest end
        {{50, 50}, 0, -4, {0, 0}},       // no picture size known
        {{100, 100}, 2147483647, 2147483647, {2147483647, 2147483647}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentToFramePixels(c.Percent, c.Width, c.Height), c.Pixels)
            << c.Percent.Horizontal << "," << c.Percent.Vertical << " of " << c.Width << "x" << c.Height;
    }
}

} // namespace
} // namespace varno
