/*
 * Tests the probe's text report. Small pieces are checked alone: rate text, seconds text, metadata
 * blocks and their display keys. Whole reports of fixture files are split into CR LF lines and
 * searched by line prefix. They are checked for the header lines, stream lines with codec, size,
 * rates and times, programs listing their own streams, a file of unknown duration, and a tagged
 * file's time stamp shown in the process's local time zone.
 */
#include "media/time_and_size_text.h"
#include "probe/info_text.h"
#include "probe/media_probe.h"
#include "probe/metadata_block.h"
#include "probe/stream_line.h"
#include "probe_test_support.h"
#include "support/scoped_environment_variable.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>

extern "C" {
#include <libavutil/dict.h>
}

namespace varno {
namespace {

using test::ProbeTest;
using test::ScopedEnvironmentVariable;

// The process's time zone while it lives; the C library's notion of it follows both ways.
class ScopedTimeZone
{
public:
    // tzset makes the C library read TZ again; without it local-time conversions would keep the
    // old zone.
    explicit ScopedTimeZone(const std::string& zone) : variable_(std::in_place, "TZ", zone) { ::tzset(); }
    ~ScopedTimeZone()
    {
        // The variable is restored before the second tzset. A plain member would be restored only
        // after this body ran, so the library would keep the scoped zone.
        variable_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvironmentVariable> variable_;
};

std::vector<std::string> ReportLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass takes the text up to the next CR LF and moves past the pair. Text after the last
    // CR LF is not returned: "a\r\nb" yields {"a"} with start 3, not 5, and the check below fails.
    for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(report.substr(start, end - start));
    EXPECT_EQ(start, report.size()) << "every line, the last one too, ends in CR LF";
    return lines;
}

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(start); });
}

const std::string* LineStartingWith(const std::vector<std::string>& lines, const std::string& start)
{
    auto found = std::find_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.starts_with(start); });
    // The pointer points into lines, so callers can find its index by subtracting lines.data(); it
    // is valid only while lines lives.
    return found != lines.end() ? &*found : nullptr;
}

TEST(ReportPieces, RatesPrintDecimalsOnlyWhenTheyHaveAFraction)
{
    // Whole rates print as integers, and fractions print with two decimals: 30000/1001 → 29.97,
    // 24000/1001 → 23.98. 90000 and 1000 print with k, while 12800 prints in full. A zero
    // numerator or denominator gives an empty piece.
    const std::tuple<AVRational, const char*, const char*> cases[] = {
        {{25, 1}, "fps", ", 25 fps"},
        {{30000, 1001}, "fps", ", 29.97 fps"},
        {{24000, 1001}, "tbr", ", 23.98 tbr"},
        {{90000, 1}, "tbn", ", 90k tbn"},
        {{1000, 1}, "tbn", ", 1k tbn"},
        {{12800, 1}, "tbn", ", 12800 tbn"},
        {{1, 2}, "fps", ", 0.50 fps"},
        {{0, 1}, "fps", ""},
        {{25, 0}, "fps", ""},
    };
    for (const auto& [rate, unit, text] : cases)
        EXPECT_EQ(RatePiece(rate, unit), text) << rate.num << "/" << rate.den;
}

TEST(ReportPieces, SecondsWithSixDigitsOfMicroseconds)
{
    // Negative times keep their sign under one second too: -40000 µs → "-0.040000".
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0.000000"},       {23344, "0.023344"},     {1500000, "1.500000"},
        {-40000, "-0.040000"}, {-2500000, "-2.500000"},
    };
    for (const auto& [microseconds, text] : cases)
        EXPECT_EQ(SecondsText(microseconds), text);
}

TEST(ReportPieces, MetadataBlocksShowDisplayKeysAndLeaveLanguageOut)
{
    AVDictionary* metadata = nullptr;
    // A null dictionary gives no block at all.
    EXPECT_EQ(MetadataBlock(metadata, ""), "");
    av_dict_set(&metadata, "language", "eng", 0);
    EXPECT_EQ(MetadataBlock(metadata, ""), "") << "a block with only the language is left out";
    av_dict_set(&metadata, "TIT2", "Song", 0);
    // The ID3 key TIT2 shows as title, padded to 16 columns before ": ". The block and each entry
    // end in CR LF.
    EXPECT_EQ(MetadataBlock(metadata, ""), "Metadata:\r\n  title           : Song\r\n");
    av_dict_set(&metadata, "encoder", "x", 0);
    // The indent goes before the header, and the entries get two more spaces; they follow in the
    // order they were set.
    EXPECT_EQ(MetadataBlock(metadata, "  "),
              "  Metadata:\r\n    title           : Song\r\n    encoder         : x\r\n");
    av_dict_free(&metadata);

    const std::pair<const char*, const char*> keys[] = {
        {"TALB", "album"},      {"TT2", "title"}, {"TPE1", "artist"},  {"TYER", "year"},
        {"TSOP", "authorsort"}, {"tit2", "tit2"}, {"custom", "custom"}};
    // Three- and four-letter ID3 frame names map to display names; lowercase tit2 and unknown keys
    // show unchanged.
    for (const auto& [key, shown] : keys)
        EXPECT_EQ(MetadataDisplayKey(key), shown);
}

TEST_F(ProbeTest, ReportOfAFileWithVideoAndAudio)
{
    MediaProbe probe;
    const std::string path = fixtures.VideoWithAudio();
    ASSERT_TRUE(probe.LoadFile(path));
    const std::vector<std::string> lines = ReportLines(probe.GetInfoText());
    // The seven header lines checked next come first, then at least the streams.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "File Name: " + path);
    EXPECT_EQ(lines[1], "Format Name: avi");
    EXPECT_EQ(lines[2], "Format Long Name: AVI (Audio Video Interleaved)");
    // The size line uses the same formatter as the report, on the real size on disk.
    EXPECT_EQ(lines[3],
              "File Size: " + FormatFileSize(static_cast<std::int64_t>(std::filesystem::file_size(path))));
    EXPECT_TRUE(lines[4].starts_with("Duration: 00:00:02.0")) << lines[4];
    EXPECT_EQ(lines[5], "StartTime: 0.000000");
    EXPECT_TRUE(lines[6].starts_with("Bit Rate: ") && lines[6].ends_with(" kb/s")) << lines[6];

    // After the stream index comes the stream's time base as numerator/denominator, then the type
    // and codec.
    const std::string* video = LineStartingWith(lines, "Stream #0, 1/25: Video: mpeg4");
    ASSERT_NE(video, nullptr) << probe.GetInfoText();
    EXPECT_NE(video->find("176x144"), std::string::npos);
    EXPECT_NE(video->find(", 25 fps, 25 tbr, 25 tbn, StartTime: 0.000000, Duration: 00:00:02.000"),
              std::string::npos)
        << *video;
    const std::string* audio = LineStartingWith(lines, "Stream #1, 32/1225: Audio: mp2");
    ASSERT_NE(audio, nullptr) << probe.GetInfoText();
    // Audio stream lines carry no rates.
    EXPECT_EQ(audio->find(" fps"), std::string::npos) << "rates are for video streams";
    EXPECT_FALSE(HasLineStartingWith(lines, "Program"));
}

TEST_F(ProbeTest, ReportOfATransportStreamWithAProgram)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.NtscRate()));
    const std::string report = probe.GetInfoText();
    const std::vector<std::string> lines = ReportLines(report);
    const std::string* program = LineStartingWith(lines, "Program ");
    ASSERT_NE(program, nullptr) << report;
    EXPECT_EQ(*program, "Program 1 Varno@Fixture");
    EXPECT_TRUE(HasLineStartingWith(lines, "    service_name    : Fixture")) << report;

    const std::string* video = LineStartingWith(lines, "Stream #0[0x100], 1/90000: Video: mpeg2video");
    ASSERT_NE(video, nullptr) << report;
    EXPECT_NE(video->find(", 29.97 fps, 29.97 tbr, 90k tbn"), std::string::npos) << *video;
    EXPECT_TRUE(HasLineStartingWith(lines, "Stream #1[0x101](eng), 1/90000: Audio: mp2")) << report;

    // Streams of a program are listed under it and not again.
    const auto count = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.starts_with("Stream #0"); });
    EXPECT_EQ(count, 1);
    // The index of the first Stream #0 line is compared with the program line's index, found by
    // pointer difference.
    EXPECT_GT(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.starts_with("Stream #0"); }) -
                  lines.begin(),
              program - lines.data());
}

TEST_F(ProbeTest, ReportOfAFileOfUnknownDuration)
{
    MediaProbe probe;
    // A piped picture sequence has no known duration, so the probe reports -1. The report then
    // shows N/A and leaves out the StartTime line.
    ASSERT_TRUE(probe.LoadFile(fixtures.StreamOnly())); // detected as a piped picture sequence
    EXPECT_EQ(probe.GetFileStreamInfo().Duration, -1);
    const std::vector<std::string> lines = ReportLines(probe.GetInfoText());
    EXPECT_TRUE(HasLineStartingWith(lines, "Duration: N/A"));
    EXPECT_FALSE(HasLineStartingWith(lines, "StartTime:"));
    EXPECT_TRUE(HasLineStartingWith(lines, "Bit Rate: N/A"));
    const std::string* stream = LineStartingWith(lines, "Stream #0");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->ends_with(", Duration: N/A")) << *stream;
}

TEST_F(ProbeTest, ReportOfATaggedFileShowsItsTimeStampInLocalTime)
{
    // The first report is made in UTC; the Berlin scope below ends with UTC restored.
    const ScopedTimeZone utc("UTC");
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.Tagged()));
    const std::string report = probe.GetInfoText();
    std::string berlin;
    {
        const ScopedTimeZone summer("Europe/Berlin"); // summer time there: two hours ahead
        berlin = probe.GetInfoText();
    }

    const std::vector<std::string> lines = ReportLines(report);
    EXPECT_TRUE(HasLineStartingWith(lines, "Time Stamp: 2010-05-01 12:34:56")) << report;
    // The Berlin check runs only where the system has that zone's data.
    if (std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) {
        // 12:34:56 UTC on 1 May is 14:34:56 in Berlin, two hours ahead in summer time.
        EXPECT_NE(berlin.find("Time Stamp: 2010-05-01 14:34:56\r\n"), std::string::npos) << berlin;
    }
    EXPECT_TRUE(HasLineStartingWith(lines, "  title           : Varno Fixture")) << report;
    const std::string* video = LineStartingWith(lines, "Stream #0[0x1](eng)");
    ASSERT_NE(video, nullptr) << report;
    EXPECT_TRUE(HasLineStartingWith(lines, "Stream #1[0x2](fre)")) << report;
}

} // namespace
} // namespace varno
