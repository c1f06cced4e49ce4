/*
 * Tests CheckSubtitleFile, which reads a subtitle file, works out or applies its character
 * encoding, parses the cues according to the extension and checks them against the video's length.
 * Each case writes bytes into a temp folder and compares the returned error text, which names the
 * file and, where one applies, the line. A second test reads back the encoding that was used and
 * the cue count.
 */
#include "subtitles/subtitle_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

// Ten seconds in microseconds, matching the 00:00:10.000 end quoted in the late.srt error.
constexpr std::int64_t kTenSeconds = 10'000'000;

std::string Utf16Le(std::string_view ascii)
{
    // The mark is followed by each character with a zero high byte, which gives correct UTF-16LE
    // for ASCII input only.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct FileCase
{
    const char* Name;
    std::string Bytes;
    std::string Charset;  // the user's; empty = detect
    std::string Expected; // the error, or "" for a usable file
};

const std::string kTwoCues =
    "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,500\nTwo\n";

TEST(SubtitleFile, ChecksEachFileAndNamesTheLine)
{
    const FileCase cases[] = {
        {"good.srt", kTwoCues, "", ""},
        {"crlf.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne\r\n", "", ""},
        {"wide.srt", Utf16Le(kTwoCues), "", ""},
        {"latin.srt", "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n", "", ""},
        {"named.srt", "1\n00:00:01,000 --> 00:00:02,000\n\xCF\xF0\xE8\n", "CP1251", ""},
        {"good.vtt", "WEBVTT\n\nNOTE a remark\n\nintro\n00:01.000 --> 00:02.000 align:start\nHi\n", "", ""},
        {"good.ass",
         "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
         "Dialogue: 0,0:00:01.00,0:00:02.50,Default,Hello, world\n",
         "", ""},
        {"empty.srt", "", "", "empty.srt: the file is empty"},
        {"blank.srt", " \n\n", "", "blank.srt: the file is empty"},
        {"binary.srt", std::string("\x1F\x8B\x08\0\x12\x34", 6), "", "binary.srt: not a text file"},
        {"cut.srt", kTwoCues + "\n3\n00:00:05,000 --> 00:0", "",
         "cut.srt, line 10: the file ends in the middle of a cue"},
        {"cutnumber.srt", kTwoCues + "\n3\n", "",
         "cutnumber.srt, line 9: the file ends in the middle of a cue"},
        {"cuttimes.srt", kTwoCues + "\n3\n00:00:05,000 --> 00:00:06,000\n", "",
         "cuttimes.srt, line 10: the file ends in the middle of a cue"},
        {"backwards.srt", "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:05,000 --> 00:00:04,000\nTwo\n",
         "", "backwards.srt, line 6: the cue ends before it starts"},
        {"late.srt", "1\n00:00:11,000 --> 00:00:12,000\nLate\n", "",
         "late.srt, line 2: the cue starts at 00:00:11.000, after the end of the video (00:00:10.000)"},
        {"garbled.srt", "1\n00:00:01,000 -> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n", "",
         "garbled.srt, line 2: expected cue times like 00:00:01,000 --> 00:00:02,500"},
        {"novtt.vtt", "00:01.000 --> 00:02.000\nHi\n", "",
         "novtt.vtt, line 1: a WebVTT file begins with the line WEBVTT"},
        {"backwards.ass",
         "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:03.00,0:00:02.00,Default,x\n",
         "", "backwards.ass, line 3: the cue ends before it starts"},
        {"cut.ass", "[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:03.00,0:00:0", "",
         "cut.ass, line 3: the file ends in the middle of a cue"},
        {"noevents.ass", "[Script Info]\nTitle: x\n", "", "noevents.ass: no subtitles found in the file"},
        {"unknown.srt", kTwoCues, "NO-SUCH-CHARSET", "Unknown character encoding: NO-SUCH-CHARSET"},
        {"notutf8.srt", "1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n", "UTF-8",
         "notutf8.srt, line 3: not valid text in the character encoding UTF-8"},
        {"film.txt", kTwoCues, "", "film.txt: not a subtitle file (.srt, .ass, .ssa or .vtt)"},
    };
    test::TempFolder folder;
    for (const FileCase& c : cases) {
        test::WriteTextFile(folder.File(c.Name), c.Bytes);
        // CP1252 is the fallback used when the bytes are not valid UTF-8; the ten-second length is
        // the limit that late.srt exceeds.
        const SubtitleFileCheck check =
            CheckSubtitleFile(folder.File(c.Name), c.Charset, kTenSeconds, "CP1252");
        EXPECT_EQ(check.Error, c.Expected) << c.Name;
    }
    // A file that cannot be opened reports the system's error text in brackets.
    EXPECT_EQ(CheckSubtitleFile(folder.File("absent.srt"), "", kTenSeconds, "CP1252").Error,
              "absent.srt: cannot be read (No such file or directory)");
}

TEST(SubtitleFile, ReportsTheEncodingItReadAndTheCues)
{
    test::TempFolder folder;
    const std::pair<std::string, const char*> cases[] = {{kTwoCues, "UTF-8"},
                                                         {Utf16Le(kTwoCues), "UTF-16LE"},
                                                         {"1\n00:00:01,000 --> 00:00:02,000\n\xE9t\xE9\n\n"
                                                          "2\n00:00:03,000 --> 00:00:04,000\nx\n",
                                                          "CP1252"}};
    for (const auto& [bytes, charset] : cases) {
        test::WriteTextFile(folder.File("a.srt"), bytes);
        // Only the encoding and the count are checked here; the Latin bytes fall to the CP1252
        // passed as the fallback.
        const SubtitleFileCheck check = CheckSubtitleFile(folder.File("a.srt"), "", 0, "CP1252");
        EXPECT_EQ(check.Charset, charset);
        EXPECT_EQ(check.CueCount, 2);
    }
}

} // namespace
} // namespace varno
