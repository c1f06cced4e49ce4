/*
 * ParseOptionText splits text into lines at CR, LF, CRLF or the literal "<CRLF>", lowercases each
 * name, and splits it from its value at the first '='. Inner '=' characters in the value stay.
 */
#include "engine/options/option_text.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

Lines Parsed(const std::string& text)
{
    Lines lines;
    for (const OptionLine& line : ParseOptionText(text))
        lines.emplace_back(line.Name, line.Value);
    return lines;
}

TEST(OptionText, LinesSplitAtTheFirstEqualsWithLowercasedNamesAndUntouchedValues)
{
    // Blanks around a line and trailing blanks of a value are trimmed, but a space right after '='
    // is kept. An empty middle line still gives an empty pair, and empty text gives none.
    const std::pair<std::string, Lines> cases[] = {
        {"vn", {{"vn", ""}}},
        {"vn=", {{"vn", ""}}},
        {"VCODEC=MPEG4", {{"vcodec", "MPEG4"}}},
        {"metadata=title=a=b", {{"metadata", "title=a=b"}}},
        {"  ab=128k \r\n", {{"ab", "128k"}}},
        {"ar=44100\r\nac=2\rvol=256\nt=5", {{"ar", "44100"}, {"ac", "2"}, {"vol", "256"}, {"t", "5"}}},
        {"acodec=mp2<CRLF>newaudio=", {{"acodec", "mp2"}, {"newaudio", ""}}},
        {"s=320x240\n\nr=25", {{"s", "320x240"}, {"", ""}, {"r", "25"}}},
        {"title= spaced value ", {{"title", " spaced value"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Parsed(text), expected) << text;
}

} // namespace
} // namespace varno
