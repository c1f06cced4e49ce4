// The figures a conversion gives about its video: the statistics file's line per picture, the
// quantiser histogram and the PSNR pieces of the report, checked against the pictures written.
#include "video_conversion_test.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

// One parsed line of the statistics file, with fields in the order the line shows them: Quality is
// q, FrameBytes is f_size, TotalKiB is s_size, BitRate is br, AverageBitRate is avg_br, and Type
// is the letter after type=.
struct StatsLine
{
    int Frame = 0;
    float Quality = 0;
    float Psnr = 0;
    int FrameBytes = 0;
    float TotalKiB = 0;
    float Time = 0;
    float BitRate = 0;
    float AverageBitRate = 0;
    char Type = 0;
};

// Reads the file line by line and drops the newlines. A file that cannot be opened gives an empty
// vector, which the caller's per-picture count assertion then reports.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// A space in an sscanf format skips any run of whitespace, so padded figures such as "frame=   3"
// still parse. %f also accepts "inf", so a lossless picture's PSNR comes back as an infinite
// float.
StatsLine Parse(const std::string& text, bool withPsnr)
{
    StatsLine line;
    const int fields =
        withPsnr
            ? std::sscanf(text.c_str(),
                          "frame= %d q= %f PSNR= %f f_size= %d s_size= %fkB time= %f br= %fkbits/s avg_br= "
                          "%fkbits/s type= %c",
                          &line.Frame, &line.Quality, &line.Psnr, &line.FrameBytes, &line.TotalKiB,
                          &line.Time, &line.BitRate, &line.AverageBitRate, &line.Type)
            : std::sscanf(text.c_str(),
                          "frame= %d q= %f f_size= %d s_size= %fkB time= %f br= %fkbits/s avg_br= %fkbits/s "
                          "type= %c",
                          &line.Frame, &line.Quality, &line.FrameBytes, &line.TotalKiB, &line.Time,
                          &line.BitRate, &line.AverageBitRate, &line.Type);
    // sscanf returns how many fields it stored. On a mismatch, the fields it did not reach keep
    // their zero defaults and the line is still returned.
    EXPECT_EQ(fields, withPsnr ? 9 : 8) << text;
    return line;
}

struct StoredPacket
{
    int Size = 0;
    bool Key = false;
};

// Lists the size and key flag of each video packet in file order and skips every other stream. A
// file that cannot be opened gives an empty list.
std::vector<StoredPacket> VideoPacketsOf(const std::string& path)
{
    AVFormatContext* context = nullptr;
    std::vector<StoredPacket> packets;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return packets;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            packets.push_back({packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0});
        // The single packet is reused for every read, so its reference is dropped before the next
        // av_read_frame fills it.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return packets;
}

// Pictures coded without any loss have an infinite ratio.
void ExpectSamePsnr(double shown, double expected)
{
    if (std::isinf(expected))
        EXPECT_TRUE(std::isinf(shown)) << shown;
    else
        EXPECT_NEAR(shown, expected, 0.01);
}

// The Y plane's PSNR of the encoded pictures against the pictures the encoder was given, over all.
double LumaPsnr(const std::vector<FramePtr>& given, const std::vector<FramePtr>& encoded)
{
    double mean = 0;
    for (std::size_t index = 0; index < given.size(); ++index)
        mean += std::pow(10.0, -PlanePsnr(*given[index], *encoded[index], 0) / 10);
    return -10 * std::log10(mean / static_cast<double>(given.size()));
}

using VideoStatisticsTest = VideoConversionTest;

TEST_F(VideoStatisticsTest, TheStatisticsFileHasALinePerPictureWithItsFigures)
{
    const auto given = DecodeVideoFile(fixtures.VideoWithAudio());
    // Both runs use qscale=2, so every line's q must read 2.0. Only the psnr option differs, and
    // it adds the PSNR field to each line.
    for (const bool withPsnr : {false, true}) {
        SCOPED_TRACE(withPsnr ? "with PSNR" : "without PSNR");
        ConversionRequest request = Request(withPsnr ? "psnr.avi" : "plain.avi");
        const std::string statsFile = folder.File(withPsnr ? "psnr.log" : "plain.log");
        request.OutputRecord.ExtOptions =
            std::string("qscale=2\nvstats_file=") + statsFile + (withPsnr ? "\npsnr=1" : "");
        const auto encoded = ConvertedPictures(request);
        const std::vector<StoredPacket> packets = VideoPacketsOf(request.Output);
        const std::vector<std::string> lines = Lines(statsFile);
        // There is one line per picture and one video packet per line, so index i of the lines,
        // packets, given pictures and encoded pictures all describe picture i + 1.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPictures));
        ASSERT_EQ(packets.size(), lines.size());
        const std::regex shape(
            withPsnr ? R"(frame= +\d+ q= \d+\.\d PSNR= +(\d+\.\d\d|inf) f_size= +\d+ s_size= +\d+kB )"
                       R"(time= \d+\.\d{3} br= +\d+\.\dkbits/s avg_br= +\d+\.\dkbits/s type= [IP])"
                     : R"(frame= +\d+ q= \d+\.\d f_size= +\d+ s_size= +\d+kB )"
                       R"(time= \d+\.\d{3} br= +\d+\.\dkbits/s avg_br= +\d+\.\dkbits/s type= [IP])");
        long total = 0;
        for (std::size_t index = 0; index < lines.size(); ++index) {
            SCOPED_TRACE(lines[index]);
            EXPECT_TRUE(std::regex_match(lines[index], shape));
            const StatsLine line = Parse(lines[index], withPsnr);
            const int frame = static_cast<int>(index) + 1;
            const int size = packets[index].Size;
            total += size;
            EXPECT_EQ(line.Frame, frame);
            EXPECT_FLOAT_EQ(line.Quality, 2.0f);
            EXPECT_EQ(line.FrameBytes, size);
            // s_size is printed in whole kB, so the running total may differ from it by up to half
            // a KiB.
            EXPECT_NEAR(line.TotalKiB, total / 1024.0, 0.5);
            // At 25 pictures a second, each picture lasts 0.04 s. A 5000-byte packet gives br =
            // 5000 * 8 * 25 / 1000 = 1000 kbits/s, and frame 2 with 9000 bytes so far gives avg_br
            // = 72000 / 0.08 / 1000 = 900. Each tolerance is half of the last printed digit.
            EXPECT_NEAR(line.Time, frame * 0.04, 0.0005);
            EXPECT_NEAR(line.BitRate, size * 8 * 25 / 1000.0, 0.05);
            EXPECT_NEAR(line.AverageBitRate, total * 8 / (frame * 0.04) / 1000, 0.05);
            EXPECT_EQ(line.Type, packets[index].Key ? 'I' : 'P');
            if (withPsnr)
                ExpectSamePsnr(line.Psnr, PlanePsnr(*given[index], *encoded[index], 0));
        }
    }
}

TEST_F(VideoStatisticsTest, AStatisticsFileThatCannotBeOpenedEndsTheTask)
{
    // The folder "missing" is never created, so the file cannot be opened and the conversion must
    // stop with this error instead of finishing.
    ConversionRequest request = Request("stats.avi");
    request.OutputRecord.ExtOptions = "vstats_file=" + folder.File("missing/stats.log");
    const Conversion result = Convert(request);
    EXPECT_FALSE(result.Finished);
    EXPECT_EQ(result.Error, "fopen fail: " + folder.File("missing/stats.log"));
}

TEST_F(VideoStatisticsTest, TheReportCountsTheLatestQuantiserAtEachReport)
{
    ConversionRequest request = Request("histogram.avi");
    request.OutputRecord.ExtOptions = "qscale=4\nqphist=1";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    // Reports are tallied by their quality rounded to the nearest integer, which must be below 52
    // to index the array.
    std::array<int, 52> counts{};
    for (const ProgressReport& report : result.Reports)
        counts[static_cast<std::size_t>(std::lrint(report.Quality))] += 1;
    std::string expected;
    for (std::size_t quantiser = 0; quantiser < 32; ++quantiser)
        expected += "0123456789ABCDEF"[std::lrint(std::log2(counts[quantiser] + 1.0))];
    EXPECT_NE(counts[4], 0);
    const std::string& line = result.Reports.back().Line;
    // The last report's line must hold the quality, an L, the 32 digits and the size label, with
    // nothing between them.
    EXPECT_NE(line.find("q=4.0 L" + expected + "size="), std::string::npos) << line;
}

TEST_F(VideoStatisticsTest, TheReportShowsThePsnrOfTheLastPictureAndAtTheEndOfAll)
{
    const auto given = DecodeVideoFile(fixtures.VideoWithAudio());
    ConversionRequest request = Request("psnr.avi");
    request.OutputRecord.ExtOptions = "qscale=4\npsnr=1";
    const Conversion result = Convert(request);
    ASSERT_TRUE(result.Finished) << result.Error;
    const auto encoded = DecodeVideoFile(request.Output);

    const std::regex piece(
        R"(PSNR=Y:(\d+\.\d\d|inf) U:(\d+\.\d\d|inf) V:(\d+\.\d\d|inf) \*:(\d+\.\d\d|inf) )");
    std::smatch match;
    const std::string& last = result.Reports.back().Line;
    ASSERT_TRUE(std::regex_search(last, match, piece)) << last;
    // In the final report the Y figure covers the whole run, so it is matched against the
    // error-averaged value over every picture.
    EXPECT_NEAR(std::stod(match[1]), LumaPsnr(given, encoded), 0.01);
    const double y = std::stod(match[1]), u = std::stod(match[2]), v = std::stod(match[3]);
    const double all = std::stod(match[4]);
    // The all-plane figure is a blend of the three planes, so it must lie between the smallest and
    // the largest of them, widened by 0.01 for rounding.
    EXPECT_GT(all, std::min({y, u, v}) - 0.01);
    EXPECT_LT(all, std::max({y, u, v}) + 0.01);

    // A report during the conversion shows the picture written last.
    for (const ProgressReport& report : result.Reports) {
        // Reports sent before any picture is written have frame number 0, and the final report
        // covers the whole run, so both are skipped.
        if (report.Last || report.FrameNumber == 0)
            continue;
        ASSERT_TRUE(std::regex_search(report.Line, match, piece)) << report.Line;
        // Frame numbers count from 1, so report frame n is compared with picture index n - 1.
        const auto index = static_cast<std::size_t>(report.FrameNumber - 1);
        ExpectSamePsnr(std::stod(match[1]), PlanePsnr(*given[index], *encoded[index], 0));
    }
}

} // namespace
} // namespace varno::test
