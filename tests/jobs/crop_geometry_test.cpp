// The crop arithmetic: where the picture lies in the dialog, view margins to even source margins, the
// ten-pixel rule and the tracker's bounds.
#include "jobs/crop_geometry.h"

#include <gtest/gtest.h>
#include <string>

namespace varno::test {
namespace {

std::string Text(const QRect& r)
{
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

TEST(CropGeometry, TheFrameIsTheFittedPictureOnePixelIn)
{
    // The crop dialog's picture area.
    const QRect picture(0, 0, 370, 253);
    const struct
    {
        QSize Source;
        QRect Frame;
    } cases[] = {
        // Full height: m = N((370 - 640 / 1.8972) / 2) = N(16.33) = 16, so (16, 0, 354, 253) one pixel in.
        {{640, 480}, {17, 1, 336, 251}},
        // Full width: m = N((253 - 720 / 3.4595) / 2) = N(22.44) = 22.
        {{1280, 720}, {1, 23, 368, 207}},
        {{176, 144}, {31, 1, 308, 251}},
        {{480, 640}, {91, 1, 188, 251}},
        {{370, 253}, {1, 1, 368, 251}},
        {{0, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameRectangle(c.Source, picture), c.Frame)
            << c.Source.width() << "x" << c.Source.height() << ": "
            << Text(FrameRectangle(c.Source, picture));
}

TEST(CropGeometry, ViewMarginsBecomeEvenSourceMarginsNeverAboveTheirNearestInteger)
{
    const struct
    {
        int View, FrameSide, SourceSide, Source;
    } cases[] = {
        {25, 251, 480, 48},                                            // 47.81 -> 48
        {26, 251, 480, 50},                                            // 49.72 -> 50
        {1, 251, 480, 2},                                              // 1.91 -> 2
        {24, 251, 480, 46},                                            // 45.90 -> 46
        {63, 251, 480, 120},                                           // 120.48 -> 120
        {42, 336, 640, 80},  {126, 336, 640, 240}, {47, 251, 251, 46}, // equal sides: no scaling, 47 -> 46
        {0, 251, 480, 0},    {3, 4, 2, 2},                             // 1.5 -> 2
        {5, 4, 2, 2},                                                  // 2.5 -> 2
        {7, 4, 2, 4},                                                  // 3.5 -> 4
        {5, 0, 480, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SourceMargin(c.View, c.FrameSide, c.SourceSide), c.Source)
            << c.View << " of " << c.FrameSide << " in " << c.SourceSide;
}

TEST(CropGeometry, TheMarginsKeepTenPixelsInTheViewAndInTheSource)
{
    const struct
    {
        int Opposite, FrameSide, SourceSide, Largest;
    } cases[] = {
        {0, 251, 480, 241},   // the view's ten pixels bound
        {120, 251, 480, 121}, // 251 - 120 - 121 = 10
        {0, 251, 144, 236},   // the source's: 144 - 2 x (N(236 x 144 / 251) div 2) = 144 - 134 = 10
        {100, 251, 144, 138}, {0, 336, 640, 326}, {0, 8, 8, 0}, // nothing to cut from a picture that small
        {300, 251, 480, 0},
    };
    for (const auto& c : cases) {
        const int largest = LargestMargin(c.Opposite, c.FrameSide, c.SourceSide);
        EXPECT_EQ(largest, c.Largest) << c.Opposite << " of " << c.FrameSide << " in " << c.SourceSide;
        if (largest > 0) {
            EXPECT_TRUE(KeepsEnough(largest, c.Opposite, c.FrameSide, c.SourceSide));
            EXPECT_FALSE(KeepsEnough(largest + 1, c.Opposite, c.FrameSide, c.SourceSide));
        }
    }
}

TEST(CropGeometry, TrackerBoundsAndMarginsAreTheTwoSidesOfOneFormula)
{
    const QRect frame(17, 1, 336, 251);
    const ViewMargins margins{25, 42, 63, 126};
    EXPECT_EQ(TrackerBounds(frame, margins), QRect(59, 26, 168, 163));
    EXPECT_EQ(MarginsOf(frame, QRect(59, 26, 168, 163)), margins);
    EXPECT_EQ(TrackerBounds(frame, {}), frame);
}

} // namespace
} // namespace varno::test
