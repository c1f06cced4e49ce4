/*
 * These tests pin the colour lookup tables to exact bytes at chosen levels. They cover the
 * contrast curve around its pivot, brightness gain followed by contrast, the exposure curve, and
 * the saturation gain and grey-offset pair. A last test checks that a setting outside its range
 * gives the same table as the nearest end of that range.
 */
#include "render/color_tables.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

// One row of a table test: the setting to build the table with, the input level to look up, and
// the byte the table must hold there.
struct TableEntry
{
    int Setting;
    int Level;
    int Expected;
};

TEST(ContrastTable, SteepensAndFlattensAroundLevel170)
{
    // Level 170 is the fixed point. At 50 the slope around it is near 1.41, so 100 maps to 170 -
    // 70 * 1.41, about 71. At -50 the slope is near 0.71, so 0 maps to 170 - 170 * 0.71, about 50.
    // At -100 every level collapses onto 170.
    const TableEntry entries[] = {
        {50, 0, 0},    {50, 100, 71},   {50, 170, 170},  {50, 200, 212},   {50, 255, 255},
        {-50, 0, 50},  {-50, 100, 121}, {-50, 200, 191}, {-50, 255, 230},  {0, 0, 0},
        {0, 100, 100}, {0, 255, 255},   {-100, 0, 170},  {-100, 255, 170},
    };
    for (const TableEntry& entry : entries) {
        EXPECT_EQ(ContrastTable(entry.Setting)[entry.Level], entry.Expected)
            << "contrast " << entry.Setting << ", level " << entry.Level;
    }
}

TEST(ContrastTable, FullContrastIsTheSteepestFiniteCurve)
{
    // A setting of 100 gives the same table as 99, which keeps the slope finite. Level 169 then
    // maps to 170 - 63.66, rounded to 106, and 171 maps to 234. Two steps from the pivot the curve
    // is already clipped to 0 or 255.
    EXPECT_EQ(ContrastTable(100), ContrastTable(99));
    // 1 / cos(99 pi / 200) is about 63.66.
    EXPECT_EQ(ContrastTable(100)[167], 0);
    EXPECT_EQ(ContrastTable(100)[169], 106);
    EXPECT_EQ(ContrastTable(100)[170], 170);
    EXPECT_EQ(ContrastTable(100)[171], 234);
    EXPECT_EQ(ContrastTable(100)[172], 255);
}

TEST(BrightnessContrastTable, ScalesLevelsByTheBrightnessGain)
{
    // At 256 the table is the identity. At 512 levels roughly double until they clip at 255, and
    // at 128 they halve. At 255 most levels drop by one, and at 0 every level becomes 1.
    const TableEntry entries[] = {
        {512, 0, 0},     {512, 1, 1}, {512, 2, 3}, {512, 100, 199}, {512, 200, 255}, {128, 100, 50},
        {128, 255, 128}, {0, 0, 1},   {0, 255, 1}, {256, 0, 0},     {256, 100, 100}, {256, 255, 255},
        {255, 0, 0},     {255, 1, 1}, {255, 2, 1}, {255, 100, 99},  {255, 255, 254},
    };
    for (const TableEntry& entry : entries) {
        EXPECT_EQ(BrightnessContrastTable(entry.Setting, 0)[entry.Level], entry.Expected)
            << "brightness " << entry.Setting << ", level " << entry.Level;
    }
}

TEST(BrightnessContrastTable, AppliesContrastAfterTheGain)
{
    const ByteTable contrast = ContrastTable(50);
    const ByteTable combined = BrightnessContrastTable(128, 50);
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(combined[level], contrast[(128 + 128 * level) / 256]) << "level " << level;
}

TEST(ExposureTable, LiftsOrLowersTheMiddleTones)
{
    // Exposure 100 lifts 128 to 196, while -100 pushes 128 down to 0 and 192 down to 52. Level 255
    // stays where it is in both cases.
    const TableEntry entries[] = {
        {100, 1, 2},    {100, 64, 125},  {100, 128, 196},  {100, 192, 235},  {100, 254, 254},
        {-100, 128, 0}, {-100, 192, 52}, {-100, 254, 251}, {-100, 255, 255},
    };
    for (const TableEntry& entry : entries) {
        EXPECT_EQ(ExposureTable(entry.Setting)[entry.Level], entry.Expected)
            << "exposure " << entry.Setting << ", level " << entry.Level;
    }
}

TEST(ExposureTable, KeepsBlackAndWhiteAndMovesLevelsOneWay)
{
    // ASSERT stops the test at the first level that moves the wrong way, so a broken table reports
    // once instead of up to 256 times.
    for (int exposure = -255; exposure <= 512; exposure += 17) {
        const ByteTable table = ExposureTable(exposure);
        EXPECT_EQ(table[0], 0) << "exposure " << exposure;
        EXPECT_EQ(table[255], 255) << "exposure " << exposure;
        for (int level = 0; level < 256; ++level) {
            if (exposure >= 0)
                ASSERT_GE(table[level], level) << "exposure " << exposure;
            else
                ASSERT_LE(table[level], level) << "exposure " << exposure;
        }
    }
}

TEST(SaturationTables, GainAndGreyOffsetOfEachLevel)
{
    // The tests pair the two tables as GreyOffset[grey] + Gain[channel]. At 256 this gives -1 +
    // channel + 1, which is the channel unchanged. At 0 only the grey remains, and at 512 the
    // result is 2 * channel - grey.
    const SaturationTables none = MakeSaturationTables(0);
    const SaturationTables same = MakeSaturationTables(256);
    const SaturationTables doubled = MakeSaturationTables(512);
    for (int level = 0; level < 256; ++level) {
        EXPECT_EQ(none.Gain[level], 0);
        EXPECT_EQ(none.GreyOffset[level], level);
        EXPECT_EQ(same.Gain[level], level + 1);
        EXPECT_EQ(same.GreyOffset[level], -1);
        EXPECT_EQ(doubled.Gain[level], 2 * (level + 1));
        EXPECT_EQ(doubled.GreyOffset[level], -level - 2);
    }
}

// Settings stored outside the effects' ranges must neither overflow nor divide by zero.
TEST(ColorTables, SettingsOutsideTheirRangeActAsTheNearestEnd)
{
    EXPECT_EQ(ContrastTable(250), ContrastTable(100));
    EXPECT_EQ(ContrastTable(-1000), ContrastTable(-100));
    // This brightness is large enough that multiplying it by a level would exceed a 32-bit int.
    EXPECT_EQ(BrightnessContrastTable(100000000, 0), BrightnessContrastTable(512, 0));
    EXPECT_EQ(BrightnessContrastTable(-7, 0), BrightnessContrastTable(0, 0));
    EXPECT_EQ(MakeSaturationTables(-3).Gain, MakeSaturationTables(0).Gain);
    EXPECT_EQ(MakeSaturationTables(9999).GreyOffset, MakeSaturationTables(512).GreyOffset);
    EXPECT_EQ(ExposureTable(100000), ExposureTable(512));
    EXPECT_EQ(ExposureTable(-100000), ExposureTable(-255));
}

} // namespace
} // namespace varno
