/*
 * Checks that a chosen subtitle style written to the settings file reads back unchanged, and that
 * a file with no style reads as the default. The table then rewrites the file by hand: each empty,
 * unreadable or out-of-range value falls back on its own, while the others still count.
 */
#include "jobs/subtitle_style_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(SubtitleStyleSettings, WrittenStyleReadsBackAndUnusableValuesReadAsTheDefaults)
{
    test::TempFolder folder;
    const IniFile settings(folder.File("settings.ini"), false);
    EXPECT_EQ(ReadSubtitleStyle(settings), SubtitleStyle{});
    const SubtitleStyle chosen{"DejaVu Serif", 32, 3};
    ASSERT_TRUE(WriteSubtitleStyle(settings, chosen));
    EXPECT_EQ(ReadSubtitleStyle(settings), chosen);

    // Each text goes under a [Subtitles] section. The padded name reads trimmed, as "Serif"; a
    // size of 201 and an outline of 21 are refused, giving 20 and 1, the values that unusable
    // input reads as.
    const std::pair<const char*, SubtitleStyle> cases[] = {
        {"FontName=\nFontSize=3\nOutline=-1\n", SubtitleStyle{}},
        {"FontName= Serif \nFontSize=201\nOutline=21\n", SubtitleStyle{"Serif", 20, 1}},
        {"FontSize=abc\nOutline=0\n", SubtitleStyle{"DejaVu Sans", 20, 0}},
    };
    for (const auto& [text, expected] : cases) {
        test::WriteTextFile(folder.File("settings.ini"), std::string("[Subtitles]\n") + text);
        EXPECT_EQ(ReadSubtitleStyle(settings), expected) << text;
    }
}

} // namespace
} // namespace varno
