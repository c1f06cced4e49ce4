/*
 * These tests check the picture effects against the colour tables. AdjustColors maps each pixel
 * through the saturation tables and then the brightness and contrast table. ExposureCurve maps
 * every channel byte through the exposure table. ApplyPictureEffects runs AdjustColors first and
 * ExposureCurve second. The tests also check that neutral settings leave every byte alone and that
 * row padding is never written.
 */
#include "frame_pixels.h"
#include "render/color_tables.h"
#include "render/picture_effects.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace varno {
namespace {

using test::Bgr;

TEST(AdjustColors, SaturationOfOnePixelWithAndWithoutTheBrightnessStep)
{
    struct Case
    {
        int Brightness;
        int Saturation;
        Bgr Expected;
    };
    // For the pixel (200, 100, 30) the grey is 110. At saturation 512 the channels become 400 -
    // 110, 200 - 110 and 60 - 110, which clamp to 255, 90 and 0. Brightness 255 then lowers the
    // nonzero results by one.
    const Case cases[] = {
        {256, 0, {110, 110, 110}}, {256, 512, {255, 90, 0}}, {256, 256, {200, 100, 30}},
        {255, 0, {109, 109, 109}}, {255, 512, {254, 89, 0}}, {255, 256, {199, 99, 29}},
    };
    for (const Case& c : cases) {
        Bitmap frame(3, 2);
        test::Fill(frame, {200, 100, 30});
        AdjustColors(frame, c.Brightness, 0, c.Saturation);
        // Pixel (2, 1) is the last one in the frame, so the mapping has to reach the final row and
        // column.
        EXPECT_EQ(test::PixelAt(frame, 2, 1), c.Expected)
            << "brightness " << c.Brightness << ", saturation " << c.Saturation;
    }
}

TEST(AdjustColors, ExtremesFlattenThePicture)
{
    struct Case
    {
        int Brightness;
        int Contrast;
        std::uint8_t Level;
    };
    // Contrast -100 keeps only the pivot 170; brightness 0 maps every level to 1.
    for (const Case c : {Case{256, -100, 170}, Case{0, 0, 1}}) {
        // The pattern spans the whole byte range, so any input level that escaped the flattening
        // would show up.
        Bitmap frame(37, 11);
        test::FillPattern(frame);
        AdjustColors(frame, c.Brightness, c.Contrast, 256);
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x)
                ASSERT_EQ(test::PixelAt(frame, x, y), (Bgr{c.Level, c.Level, c.Level})) << x << "," << y;
        }
    }
}

// The per-frame mapping, saturation then brightness and contrast, done step by step for each pixel.
Bgr AdjustedStepByStep(Bgr pixel, int brightness, int contrast, int saturation)
{
    const SaturationTables saturationTables = MakeSaturationTables(saturation);
    const ByteTable levels = BrightnessContrastTable(brightness, contrast);
    // The grey is the truncated integer mean of the three channels, and it indexes GreyOffset.
    const int grey = (pixel.B + pixel.G + pixel.R) / 3;
    const auto channel = [&](std::uint8_t h) {
        // The saturated value is clamped to a byte before it indexes the brightness and contrast
        // table.
        return levels[std::clamp(saturationTables.GreyOffset[grey] + saturationTables.Gain[h], 0, 255)];
    };
    return {channel(pixel.B), channel(pixel.G), channel(pixel.R)};
}

TEST(AdjustColors, EveryPixelFollowsTheTablesAndRowPaddingStays)
{
    struct Case
    {
        int Brightness, Contrast, Saturation;
    };
    for (const Case c : {Case{300, 40, 100}, Case{200, -30, 400}, Case{255, 0, 255}, Case{512, 100, 512}}) {
        Bitmap original(29, 13), frame;
        test::FillPattern(original);
        test::CopyBitmap(original, frame);
        AdjustColors(frame, c.Brightness, c.Contrast, c.Saturation);
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                ASSERT_EQ(
                    test::PixelAt(frame, x, y),
                    AdjustedStepByStep(test::PixelAt(original, x, y), c.Brightness, c.Contrast, c.Saturation))
                    << "pixel " << x << "," << y << " with " << c.Brightness << "/" << c.Contrast << "/"
                    << c.Saturation;
            }
            // The padding still holds the 0xA5 that CopyBitmap carried over from FillPattern.
            for (int i = frame.Width() * 3; i < frame.Stride(); ++i)
                ASSERT_EQ(frame.Row(y)[i], 0xA5) << "padding of row " << y;
        }
    }
}

TEST(ExposureCurve, EveryChannelByteGoesThroughTheTableAndRowPaddingStays)
{
    for (const int exposure : {100, -100, 512, -255}) {
        Bitmap original(31, 9), frame;
        test::FillPattern(original);
        test::CopyBitmap(original, frame);
        ExposureCurve(frame, exposure);
        // Each channel byte is looked up on its own, with no grey or mixing between channels.
        const ByteTable table = ExposureTable(exposure);
        for (int y = 0; y < frame.Height(); ++y) {
            for (int i = 0; i < frame.Width() * 3; ++i)
                ASSERT_EQ(frame.Row(y)[i], table[original.Row(y)[i]]) << "exposure " << exposure;
            for (int i = frame.Width() * 3; i < frame.Stride(); ++i)
                ASSERT_EQ(frame.Row(y)[i], 0xA5) << "padding of row " << y;
        }
    }
}

TEST(ApplyPictureEffects, NeutralValuesLeaveTheFrameUntouched)
{
    Bitmap original(33, 7), frame;
    test::FillPattern(original);
    test::CopyBitmap(original, frame);
    // Default effects must leave every byte unchanged, padding included.
    ApplyPictureEffects(frame, PictureEffects{});
    EXPECT_TRUE(test::SameBytes(frame, original));
}

TEST(ApplyPictureEffects, ColoursFirstThenExposure)
{
    PictureEffects effects;
    effects.Brightness = 300;
    effects.Saturation = 100;
    effects.Exposure = -60;
    Bitmap frame(17, 5), expected;
    test::FillPattern(frame);
    test::CopyBitmap(frame, expected);
    // The expected frame applies the same two steps in the required order, colours with contrast 0
    // first and exposure second.
    AdjustColors(expected, 300, 0, 100);
    ExposureCurve(expected, -60);
    ApplyPictureEffects(frame, effects);
    EXPECT_TRUE(test::SameBytes(frame, expected));
}

} // namespace
} // namespace varno
