// The blurred areas: where a rectangle lands on a picture, when it covers it, and what the blur and the
// pixelation do inside it (and nowhere else).
#include "frame_pixels.h"
#include "render/blur_areas.h"
#include "render/render_frame.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

// Squared differences between neighbouring bytes inside `rect`: the detail a blur takes away.
double Detail(const Bitmap& frame, QRect rect)
{
    double sum = 0;
    for (int y = rect.top(); y < rect.bottom(); ++y) {
        for (int x = rect.left(); x < rect.right(); ++x) {
            for (int c = 0; c < 3; ++c) {
                const int here = frame.Row(y)[x * 3 + c];
                const int right = frame.Row(y)[(x + 1) * 3 + c];
                const int below = frame.Row(y + 1)[x * 3 + c];
                sum += (here - right) * (here - right) + (here - below) * (here - below);
            }
        }
    }
    return sum;
}

TEST(BlurAreas, RectanglesAreCutToThePicture)
{
    struct Case
    {
        BlurArea Area;
        PixelRect Inside;
    } cases[] = {
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        {{-10, -5, 30, 40}, {0, 0, 20, 35}},
        {{300, 200, 100, 100}, {300, 200, 20, 40}},
        {{-50, -50, 1000, 1000}, {0, 0, 320, 240}},
        {{320, 0, 10, 10}, {}},
        {{0, 240, 10, 10}, {}},
        {{-10, 0, 10, 10}, {}},
        {{10, 10, 0, 10}, {}},
        {{10, 10, 10, -1}, {}},
        {{2147483000, 10, 2147483000, 10}, {}},
    };
    for (const Case& c : cases) {
        const PixelRect inside = ClipToPicture(c.Area, 320, 240);
        EXPECT_EQ(inside.Empty(), c.Inside.Empty()) << c.Area.X << "," << c.Area.Y;
        if (!c.Inside.Empty()) {
            EXPECT_EQ(inside, c.Inside) << c.Area.X << "," << c.Area.Y;
        }
    }
}

TEST(BlurAreas, PercentRectanglesBecomeAtLeastOnePixelWhenTheirCornerIsInside)
{
    struct Case
    {
        PercentRect Percent;
        int Width, Height;
        PixelRect Pixels;
    } cases[] = {
        {{{25, 25}, 50, 50}, 176, 144, {44, 36, 88, 72}},
        {{{0, 0}, 100, 100}, 1280, 720, {0, 0, 1280, 720}},
        {{{99, 99}, 1, 1}, 176, 144, {174, 142, 2, 2}},
        {{{90, 50}, 50, 100}, 100, 100, {90, 50, 50, 100}}, // past the edges: cut when drawn
        {{{33, 33}, 1, 1}, 10, 10, {3, 3, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentToFrameRect(c.Percent, c.Width, c.Height), c.Pixels) << c.Percent.Corner.Horizontal;
}

TEST(BlurAreas, AnAreaCoversItsTimesFromItsStartUpToItsEnd)
{
    const struct Case
    {
        std::int64_t From, To, Time;
        bool Covers;
    } cases[] = {
        {0, kBlurToEnd, 0, true},
        {0, kBlurToEnd, 7'200'000'000, true},
        {200'000, kBlurToEnd, 199'999, false},
        {200'000, kBlurToEnd, 200'000, true},
        {200'000, 500'000, 499'999, true},
        {200'000, 500'000, 500'000, false},
        {0, 500'000, -40'000, false}, // a picture before the start of the file
    };
    for (const Case& c : cases) {
        BlurArea area;
        area.From = c.From;
        area.To = c.To;
        EXPECT_EQ(CoversTime(area, c.Time), c.Covers) << c.From << "-" << c.To << " at " << c.Time;
    }
}

// Both kinds at several strengths, one area partly outside the picture: the detail inside drops, an even
// colour stays as it is, and no pixel outside the areas changes.
TEST(BlurAreas, DetailInsideDropsAndNothingOutsideChanges)
{
    for (const BlurKind kind : {BlurKind::Gaussian, BlurKind::Pixelate}) {
        for (const int strength : {2, 12, 64}) {
            Bitmap frame(320, 240);
            test::FillPattern(frame);
            Bitmap before;
            test::CopyBitmap(frame, before);
            FrameEdits edits;
            edits.Blurs = {{40, 30, 100, 80, kind, strength}, {280, 200, 100, 100, kind, strength}};
            RenderFrame(frame, edits, 0);
            const QRect first(40, 30, 100, 80);
            const QRect second(280, 200, 40, 40);
            for (const QPoint& changed : test::ChangedPixels(before, frame))
                ASSERT_TRUE(first.contains(changed) || second.contains(changed))
                    << changed.x() << "," << changed.y();
            for (const QRect& area : {first, second})
                EXPECT_LT(Detail(frame, area), 0.5 * Detail(before, area))
                    << static_cast<int>(kind) << " " << strength;
            EXPECT_EQ(test::PixelAt(frame, 0, 0), test::PixelAt(before, 0, 0));

            Bitmap even(64, 48);
            test::Fill(even, {10, 128, 250});
            RenderFrame(even, edits, 0);
            for (int y = 0; y < even.Height(); ++y)
                for (int x = 0; x < even.Width(); ++x)
                    ASSERT_EQ(test::PixelAt(even, x, y), (Bgr{10, 128, 250})) << x << "," << y;
        }
    }
}

// The blocks lie on a grid from the area's own corner, also where the picture's edge cuts the area, and
// each is the mean of its pixels.
TEST(BlurAreas, PixelationBlocksStartAtTheAreasCornerAndTakeTheMean)
{
    Bitmap frame(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            test::SetPixel(frame, x, y, x % 2 ? Bgr{0, 0, 0} : Bgr{200, 100, 50});
    ApplyBlurAreas(frame, {{-3, -3, 20, 20, BlurKind::Pixelate, 8}}, 0);
    // Blocks from -3: [-3, 5), [5, 13), [13, 17) cut at 17. The first one keeps columns 0...4 (three
    // coloured, two black).
    EXPECT_EQ(test::PixelAt(frame, 0, 0), (Bgr{120, 60, 30}));
    EXPECT_EQ(test::PixelAt(frame, 4, 4), (Bgr{120, 60, 30}));
    EXPECT_EQ(test::PixelAt(frame, 5, 5), (Bgr{100, 50, 25}));
    EXPECT_EQ(test::PixelAt(frame, 12, 0), (Bgr{100, 50, 25}));
    EXPECT_EQ(test::PixelAt(frame, 16, 16), (Bgr{100, 50, 25}));
    EXPECT_EQ(test::PixelAt(frame, 17, 16), (Bgr{0, 0, 0}));
    EXPECT_EQ(test::PixelAt(frame, 18, 16), (Bgr{200, 100, 50}));
}

TEST(BlurAreas, OnlyTheAreasThatCoverThePicturesTimeAreDrawnAndBeforeTheText)
{
    Bitmap frame(160, 120);
    test::FillPattern(frame);
    Bitmap before;
    test::CopyBitmap(frame, before);
    FrameEdits edits;
    edits.Blurs = {{0, 0, 40, 40, BlurKind::Gaussian, 12, 1'000'000, 2'000'000}};
    RenderFrame(frame, edits, 999'999);
    EXPECT_TRUE(test::SameBytes(frame, before));
    RenderFrame(frame, edits, 1'000'000);
    EXPECT_EQ(test::BoundingBox(test::ChangedPixels(before, frame)), QRect(0, 0, 40, 40));

    // A text over the area stays sharp: the area is blurred first.
    Bitmap marked(160, 120);
    test::Fill(marked, {255, 255, 255});
    edits.Text.Text = "X";
    edits.Text.Font.Size = 20;
    RenderFrame(marked, edits, 1'500'000);
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            black += test::PixelAt(marked, x, y) == Bgr{0, 0, 0};
    EXPECT_GT(black, 10);
}

} // namespace
} // namespace varno
