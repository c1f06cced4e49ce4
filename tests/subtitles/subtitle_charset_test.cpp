/*
 * Tests the subtitle charset helpers: choosing a legacy code page from a locale name, detecting
 * the encoding of a byte string, and converting bytes to UTF-8 while reporting where conversion
 * fails.
 */
#include "subtitles/subtitle_charset.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(SubtitleCharset, LegacyCodePageFollowsTheLocalesLanguage)
{
    // The language before the underscore decides, whatever the region, the encoding suffix or an @
    // modifier; C, an empty locale and an unknown language all give CP1252.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "CP1252"},
        {"fr_FR", "CP1252"},
        {"de_DE@euro", "CP1252"},
        {"ru_RU.UTF-8", "CP1251"},
        {"uk_UA", "CP1251"},
        {"bg", "CP1251"},
        {"pl_PL", "CP1250"},
        {"cs_CZ", "CP1250"},
        {"hu_HU", "CP1250"},
        {"el_GR", "CP1253"},
        {"tr_TR", "CP1254"},
        {"he_IL", "CP1255"},
        {"ar_EG", "CP1256"},
        {"ja_JP.UTF-8", "SHIFT_JIS"},
        {"zh_CN.UTF-8", "GB18030"},
        {"zh_TW", "BIG5"},
        {"ko_KR", "CP949"},
        {"C", "CP1252"},
        {"", "CP1252"},
        {"xx_YY", "CP1252"},
    };
    for (const auto& [locale, charset] : cases)
        EXPECT_EQ(LegacyCharsetForLocale(locale), charset) << locale;
}

TEST(SubtitleCharset, DetectsByMarkThenByValidUtf8)
{
    // A byte-order mark is checked first. Otherwise, bytes that are valid UTF-8 (plain ASCII
    // included) count as UTF-8, and anything else, even a sequence cut off at the end, gets the
    // fallback passed in.
    const std::pair<std::string, const char*> cases[] = {
        {"\xEF\xBB\xBFHello", "UTF-8"},
        {std::string("\xFF\xFEH\0i\0", 6), "UTF-16LE"},
        {std::string("\xFE\xFF\0H\0i", 6), "UTF-16BE"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "UTF-8"},
        {"plain ascii", "UTF-8"},
        {"Gr\xFC\xDF"
         "e",
         "CP1250"}, // latin bytes that are not UTF-8 go to the legacy code page given
        {"cut \xE2\x82", "CP1250"},
    };
    for (const auto& [bytes, charset] : cases)
        EXPECT_EQ(DetectCharset(bytes, "CP1250"), charset) << bytes;
}

TEST(SubtitleCharset, ConvertsToUtf8WithoutTheMark)
{
    std::size_t bad = 0;
    EXPECT_EQ(ToUtf8(std::string("\xFF\xFEH\0\xE9\0", 6), "UTF-16LE", bad), "H\xC3\xA9");
    EXPECT_EQ(ToUtf8("\xEF\xBB\xBFok", "UTF-8", bad), "ok");
    EXPECT_EQ(ToUtf8("\xCF\xF0\xE8", "CP1251", bad), "\xD0\x9F\xD1\x80\xD0\xB8"); // "При"
    // The conversion fails and bad becomes 3, the offset of the 0xFF byte that follows three valid
    // ones.
    EXPECT_FALSE(ToUtf8("ab\n\xFF", "UTF-8", bad));
    EXPECT_EQ(bad, 3u);
    // Charset names are matched regardless of case.
    EXPECT_TRUE(IsKnownCharset("cp1252"));
    EXPECT_FALSE(IsKnownCharset("NO-SUCH-CHARSET"));
}

} // namespace
} // namespace varno
