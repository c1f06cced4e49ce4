/*
 * Checks the text helpers: which strings count as integers or as numbers, conversion to int and
 * its error, comma-separated splitting, trimming, and case-insensitive comparison and search.
 */
#include "base/text_rules.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

TEST(TextRules, IntegersAndNumbers)
{
    // Each row gives a text and whether IsInteger and IsNumber accept it. As the rows show,
    // 2147483648, one past the 32-bit int maximum, is a number but not an integer, and neither
    // helper allows spaces, a doubled sign, hex, nan or inf.
    struct Case
    {
        const char* text;
        bool integer;
        bool number;
    } cases[] = {
        {"0", true, true},          {"768", true, true},         {"-5", true, true},
        {"+5", true, true},         {"+-5", false, false},       {"++5", false, false},
        {"--5", false, false},      {"", false, false},          {" 5", false, false},
        {"5 ", false, false},       {"96.5", false, true},       {"1e3", false, true},
        {"2147483647", true, true}, {"2147483648", false, true}, {"abc", false, false},
        {"nan", false, false},      {"inf", false, false},       {"0x10", false, false},
        {"29.97", false, true},     {".5", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
    }
    EXPECT_EQ(StrToInt("-12"), -12);
    EXPECT_THROW(StrToInt("12%"), ConversionError);
}

TEST(TextRules, ListsAndTexts)
{
    // SplitList keeps empty pieces, a trailing one included, and does not trim pieces. An empty
    // string, though, gives no pieces at all rather than one empty piece.
    EXPECT_EQ(SplitList("a,b,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(SplitList("320x240,640x480,"), (std::vector<std::string>{"320x240", "640x480", ""}));
    EXPECT_EQ(SplitList(",,"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(SplitList("pcm_alaw,pcm_mulaw ,adpcm_ms")[1], "pcm_mulaw ");
    EXPECT_TRUE(SplitList("").empty());
    EXPECT_EQ(Trim("\t x y \r"), "x y");
    EXPECT_TRUE(SameText("formatInfo2603", "FORMATINFO2603"));
    EXPECT_TRUE(ContainsText("Keep AS SOURCE", "as source"));
}

} // namespace
} // namespace varno
