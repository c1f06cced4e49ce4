/*
 * These tests check DrawCropOutline on a BGR bitmap. It draws a two-pixel line in the outline
 * colour along each edge of a rectangle derived from four margins, and the variant selects which
 * rectangle. The tests check exact outline pixels for both variants, the outline drawn when
 * margins are zero, and margins far outside the frame. In that last case the byte just after each
 * row's pixels must stay unwritten.
 */
#include "frame_pixels.h"
#include "render/crop_outline.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

// The outline colour is in B, G, R order. The grey background differs from it in every channel.
constexpr Bgr kOutline{0, 128, 0};
constexpr Bgr kBackground{200, 200, 200};

TEST(DrawCropOutline, TwoPixelsCentredOnTheEdgesOfEachVariant)
{
    // A 20 x 16 frame with margins top 2, left 3, bottom 4, right 5: the trim and crop rectangle runs
    // from (3, 2) to (15, 12), the effect preview's from (4, 3) to (13, 10).
    CropMargins margins;
    margins.Top = 2;
    margins.Left = 3;
    margins.Bottom = 4;
    margins.Right = 5;
    struct Case
    {
        CropOutlineVariant Variant;
        QPoint Pixel;
        bool Green;
    };
    // Each edge line covers the edge coordinate and the one before it. For trim and crop, the left
    // edge at 3 paints columns 2 and 3 and the right edge at 15 paints 14 and 15. The top edge at
    // 2 paints rows 1 and 2 and the bottom edge at 12 paints 11 and 12. The corners (2, 1) and
    // (15, 12) belong to the outline, and the centre does not.
    const Case cases[] = {
        {CropOutlineVariant::TrimAndCrop, {2, 6}, true},
        {CropOutlineVariant::TrimAndCrop, {3, 6}, true},
        {CropOutlineVariant::TrimAndCrop, {1, 6}, false},
        {CropOutlineVariant::TrimAndCrop, {4, 6}, false},
        {CropOutlineVariant::TrimAndCrop, {14, 6}, true},
        {CropOutlineVariant::TrimAndCrop, {15, 6}, true},
        {CropOutlineVariant::TrimAndCrop, {13, 6}, false},
        {CropOutlineVariant::TrimAndCrop, {16, 6}, false},
        {CropOutlineVariant::TrimAndCrop, {8, 1}, true},
        {CropOutlineVariant::TrimAndCrop, {8, 2}, true},
        {CropOutlineVariant::TrimAndCrop, {8, 0}, false},
        {CropOutlineVariant::TrimAndCrop, {8, 3}, false},
        {CropOutlineVariant::TrimAndCrop, {8, 11}, true},
        {CropOutlineVariant::TrimAndCrop, {8, 12}, true},
        {CropOutlineVariant::TrimAndCrop, {8, 10}, false},
        {CropOutlineVariant::TrimAndCrop, {8, 13}, false},
        {CropOutlineVariant::TrimAndCrop, {2, 1}, true},
        {CropOutlineVariant::TrimAndCrop, {15, 12}, true},
        {CropOutlineVariant::TrimAndCrop, {8, 6}, false},
        {CropOutlineVariant::EffectPreview, {3, 6}, true},
        {CropOutlineVariant::EffectPreview, {4, 6}, true},
        {CropOutlineVariant::EffectPreview, {2, 6}, false},
        {CropOutlineVariant::EffectPreview, {5, 6}, false},
        {CropOutlineVariant::EffectPreview, {12, 6}, true},
        {CropOutlineVariant::EffectPreview, {13, 6}, true},
        {CropOutlineVariant::EffectPreview, {14, 6}, false},
        {CropOutlineVariant::EffectPreview, {8, 2}, true},
        {CropOutlineVariant::EffectPreview, {8, 3}, true},
        {CropOutlineVariant::EffectPreview, {8, 4}, false},
        {CropOutlineVariant::EffectPreview, {8, 9}, true},
        {CropOutlineVariant::EffectPreview, {8, 10}, true},
        {CropOutlineVariant::EffectPreview, {8, 11}, false},
        {CropOutlineVariant::EffectPreview, {8, 6}, false},
    };
    // Each case draws on a freshly filled frame, so no case can see another case's outline.
    for (const Case& c : cases) {
        Bitmap frame(20, 16);
        test::Fill(frame, kBackground);
        DrawCropOutline(frame, margins, c.Variant);
        EXPECT_EQ(test::PixelAt(frame, c.Pixel.x(), c.Pixel.y()), c.Green ? kOutline : kBackground)
            << "variant " << static_cast<int>(c.Variant) << ", pixel " << c.Pixel.x() << "," << c.Pixel.y();
    }
}

TEST(DrawCropOutline, WithoutMarginsTheTrimOutlineShowsAlongTheFrameBorder)
{
    Bitmap frame(10, 8);
    test::Fill(frame, kBackground);
    DrawCropOutline(frame, CropMargins{}, CropOutlineVariant::TrimAndCrop);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            // The right edge lies at x = 10, so its line covers 9 and 10 and only column 9 is
            // inside the frame. Likewise only the inner half of every edge line shows.
            const bool border = x == 0 || y == 0 || x == frame.Width() - 1 || y == frame.Height() - 1;
            EXPECT_EQ(test::PixelAt(frame, x, y), border ? kOutline : kBackground) << x << "," << y;
        }
    }
}

TEST(DrawCropOutline, MarginsBeyondTheFrameDrawOnlyInsideIt)
{
    struct Margins
    {
        int Top, Left, Bottom, Right;
    };
    // Negative margins put the rectangle outside the frame, and margins of 100 invert it. In the
    // last set, 10 minus a right margin of INT_MIN would overflow int if computed directly.
    const Margins areas[] = {
        {-5, -5, -5, -5}, {100, 100, 100, 100}, {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1}};
    for (const Margins& area : areas) {
        CropMargins margins;
        margins.Top = area.Top;
        margins.Left = area.Left;
        margins.Bottom = area.Bottom;
        margins.Right = area.Right;
        for (const CropOutlineVariant variant :
             {CropOutlineVariant::TrimAndCrop, CropOutlineVariant::EffectPreview}) {
            Bitmap frame(10, 8);
            test::Fill(frame, kBackground);
            for (int y = 0; y < frame.Height(); ++y)
                frame.Row(y)[frame.Width() * 3] = 0xA5;
            DrawCropOutline(frame, margins, variant);
            for (int y = 0; y < frame.Height(); ++y)
                EXPECT_EQ(frame.Row(y)[frame.Width() * 3], 0xA5) << "padding of row " << y;
        }
    }
}

} // namespace
} // namespace varno
