#include "frame_pixels.h"
#include "render/crop_outline.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

constexpr Bgr kOutline{0, 128, 0};
constexpr Bgr kBackground{200, 200, 200};

TEST(DrawCropOutline, TwoPixelsCentredOnTheEdgesOfEachVariant)
{
    // A 20 x 16 frame with margins top 2, left 3, bottom 4, right 5: the trim and crop rectangle runs
    // from (3, 2) to (15, 12), the effect preview's from (4, 3) to (13, 10).
    JobRecord job;
    job.CropTop = 2;
    job.CropLeft = 3;
    job.CropBottom = 4;
    job.CropRight = 5;
    struct Case
    {
        CropOutlineVariant Variant;
        QPoint Pixel;
        bool Green;
    };
    const Case cases[] = {
        {ovTrimAndCrop, {2, 6}, true},    {ovTrimAndCrop, {3, 6}, true},     {ovTrimAndCrop, {1, 6}, false},
        {ovTrimAndCrop, {4, 6}, false},   {ovTrimAndCrop, {14, 6}, true},    {ovTrimAndCrop, {15, 6}, true},
        {ovTrimAndCrop, {13, 6}, false},  {ovTrimAndCrop, {16, 6}, false},   {ovTrimAndCrop, {8, 1}, true},
        {ovTrimAndCrop, {8, 2}, true},    {ovTrimAndCrop, {8, 0}, false},    {ovTrimAndCrop, {8, 3}, false},
        {ovTrimAndCrop, {8, 11}, true},   {ovTrimAndCrop, {8, 12}, true},    {ovTrimAndCrop, {8, 10}, false},
        {ovTrimAndCrop, {8, 13}, false},  {ovTrimAndCrop, {2, 1}, true},     {ovTrimAndCrop, {15, 12}, true},
        {ovTrimAndCrop, {8, 6}, false},   {ovEffectPreview, {3, 6}, true},   {ovEffectPreview, {4, 6}, true},
        {ovEffectPreview, {2, 6}, false}, {ovEffectPreview, {5, 6}, false},  {ovEffectPreview, {12, 6}, true},
        {ovEffectPreview, {13, 6}, true}, {ovEffectPreview, {14, 6}, false}, {ovEffectPreview, {8, 2}, true},
        {ovEffectPreview, {8, 3}, true},  {ovEffectPreview, {8, 4}, false},  {ovEffectPreview, {8, 9}, true},
        {ovEffectPreview, {8, 10}, true}, {ovEffectPreview, {8, 11}, false}, {ovEffectPreview, {8, 6}, false},
    };
    for (const Case& c : cases) {
        Bitmap frame(20, 16);
        test::Fill(frame, kBackground);
        DrawCropOutline(frame, job, c.Variant);
        EXPECT_EQ(test::PixelAt(frame, c.Pixel.x(), c.Pixel.y()), c.Green ? kOutline : kBackground)
            << "variant " << c.Variant << ", pixel " << c.Pixel.x() << "," << c.Pixel.y();
    }
}

TEST(DrawCropOutline, WithoutMarginsTheTrimOutlineShowsAlongTheFrameBorder)
{
    Bitmap frame(10, 8);
    test::Fill(frame, kBackground);
    DrawCropOutline(frame, JobRecord{}, ovTrimAndCrop);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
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
    const Margins areas[] = {
        {-5, -5, -5, -5}, {100, 100, 100, 100}, {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1}};
    for (const Margins& area : areas) {
        JobRecord job;
        job.CropTop = area.Top;
        job.CropLeft = area.Left;
        job.CropBottom = area.Bottom;
        job.CropRight = area.Right;
        for (const CropOutlineVariant variant : {ovTrimAndCrop, ovEffectPreview}) {
            Bitmap frame(10, 8);
            test::Fill(frame, kBackground);
            for (int y = 0; y < frame.Height(); ++y)
                frame.Row(y)[frame.Width() * 3] = 0xA5;
            DrawCropOutline(frame, job, variant);
            for (int y = 0; y < frame.Height(); ++y)
                EXPECT_EQ(frame.Row(y)[frame.Width() * 3], 0xA5) << "padding of row " << y;
        }
    }
}

} // namespace
} // namespace varno
