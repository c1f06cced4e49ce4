// A target size: its text, and the video bit rate and passes it gives a job's options, or why it cannot.
#include "jobs/target_size.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

// Sizes count in binary units: 1 MB is 1,048,576 bytes, so "1.5G" is 1536 of these.
constexpr std::int64_t kMB = 1024 * 1024;

struct SizeTextCase
{
    const char* Text;
    std::optional<std::int64_t> Bytes;
};

TEST(TargetSizeTest, ReadsSizesWithTheirUnitsAndRefusesTheRest)
{
    // A bare number counts as megabytes, and units may be lower case, spaced or end in B. Zero, a
    // negative size, a lone unit, an unknown unit, "2000G" and a number too large for a double are
    // all refused as nullopt.
    const SizeTextCase cases[] = {
        {"25M", 25 * kMB},      {"25", 25 * kMB},        {"1.5G", 1536 * kMB},    {"700k", 700 * 1024},
        {"700 KB", 700 * 1024}, {" 5mb ", 5 * kMB},      {"0.5", kMB / 2},        {"0", std::nullopt},
        {"-5M", std::nullopt},  {"abc", std::nullopt},   {"", std::nullopt},      {"M", std::nullopt},
        {"25X", std::nullopt},  {"2000G", std::nullopt}, {"1e400", std::nullopt},
    };
    for (const SizeTextCase& size : cases)
        EXPECT_EQ(ParseTargetSize(size.Text), size.Bytes) << size.Text;
    // A stored size that is missing or only blank gives no target.
    EXPECT_EQ(StoredTargetSize(std::nullopt), std::nullopt);
    EXPECT_EQ(StoredTargetSize(std::string(" ")), std::nullopt);
    // The text picks the unit that shows the size shortest, so 1536 MB prints as "1.5 GB".
    EXPECT_EQ(TargetSizeText(25 * kMB), "25 MB");
    EXPECT_EQ(TargetSizeText(1536 * kMB), "1.5 GB");
    EXPECT_EQ(TargetSizeText(700 * 1024), "700 KB");
}

// An H.264 job at 25 pictures a second with 128 kbit/s stereo AAC at 44.1 kHz; the tests change
// the codec where they need another.
OutputOptions H264Output()
{
    OutputOptions output;
    output.VideoCodec = "libx264";
    output.FrameRate = "25";
    output.AudioCodec = "aac";
    output.AudioBitrate = 128'000;
    output.AudioSampleRate = 44'100;
    output.AudioChannels = 2;
    return output;
}

TEST(TargetSizeTest, LeavesThePicturesWhatTheSoundAndTheContainerDoNotTake)
{
    // The job gives the size in bytes, the length in microseconds (60,000,000 is one minute), the
    // container and whether there is sound.
    TargetSizeJob job{10 * kMB, 60'000'000, "mp4", true};
    OutputOptions output = H264Output();
    ASSERT_EQ(AimAtTargetSize(job, output), std::nullopt);
    EXPECT_TRUE(output.TwoPass);
    // 10 MB in a minute is 1,398 kbit/s in all; the sound takes 128 of it, the rest a few percent.
    EXPECT_GT(output.VideoBitrate, 1'200'000);
    EXPECT_LT(output.VideoBitrate, 1'270'000);

    // Without sound the pictures get its share too; twice the length halves the rate.
    OutputOptions silent = H264Output();
    ASSERT_EQ(AimAtTargetSize({10 * kMB, 60'000'000, "mp4", false}, silent), std::nullopt);
    EXPECT_NEAR(silent.VideoBitrate - output.VideoBitrate, 128'000, 5'000);
    OutputOptions longer = H264Output();
    ASSERT_EQ(AimAtTargetSize({10 * kMB, 120'000'000, "mp4", true}, longer), std::nullopt);
    // If the pictures get V = T - 128 kbit/s of a total T, then twice the length gives T/2 - 128,
    // which is (V + 128)/2 - 128.
    EXPECT_NEAR(longer.VideoBitrate, (output.VideoBitrate + 128'000) / 2 - 128'000, 10'000);
}

// The encoders' own tolerances are fixed amounts larger than a short file: a file's rate control may
// stray from its plan by a share of its length, at least two pictures' worth.
TEST(TargetSizeTest, HoldsTheRateControlToItsPlanByAShareOfTheLength)
{
    OutputOptions h264 = H264Output();
    ASSERT_EQ(AimAtTargetSize({10 * kMB, 60'000'000, "mp4", true}, h264), std::nullopt);
    // For libx264 the tolerance is passed in the extra options as ratetol, not in
    // BitrateTolerance.
    EXPECT_EQ(h264.ExtOptions, "x264-params=ratetol=1.200000");

    OutputOptions mpeg4 = H264Output();
    mpeg4.VideoCodec = "mpeg4";
    ASSERT_EQ(AimAtTargetSize({kMB, 10'000'000, "avi", true}, mpeg4), std::nullopt);
    // BitrateTolerance is in bits: half the rate is half a second's worth, a twentieth of this
    // 10-second file.
    EXPECT_NEAR(mpeg4.BitrateTolerance, mpeg4.VideoBitrate * 0.5, 1);

    OutputOptions brief = H264Output();
    brief.VideoCodec = "mpeg4";
    ASSERT_EQ(AimAtTargetSize({kMB / 4, 1'000'000, "avi", false}, brief), std::nullopt);
    // A twentieth of one second would be 0.05 s, less than two pictures at 25 a second (0.08 s),
    // so the two pictures' worth is used.
    EXPECT_NEAR(brief.BitrateTolerance, brief.VideoBitrate * 2 / 25.0, 1);
}

// DiscTarget is copied into OutputOptions::Target; only the VCD case sets it, to 1.
struct RefusalCase
{
    const char* Name;
    TargetSizeJob Job;
    const char* VideoCodec;
    int DiscTarget;
    const char* Reason;
};

TEST(TargetSizeTest, RefusesSizesThatCannotBeReachedAndEncodersWithoutRateControl)
{
    // 300 KB over two minutes is about 20.5 kbit/s in all, and the container's share leaves the
    // pictures 18. A length of 0 counts as unknown.
    const RefusalCase cases[] = {
        {"below the sound",
         {kMB, 120'000'000, "mp4", true},
         "libx264",
         0,
         "The target size of 1 MB cannot be reached: the sound alone takes 1.9"},
        {"too few bits for pictures",
         {300 * 1024, 120'000'000, "mp4", false},
         "libx264",
         0,
         "The target size of 300 KB cannot be reached: it leaves the pictures 18 kbit/s, "
         "below the least of 20 kbit/s"},
        {"unknown length", {kMB, 0, "mp4", true}, "libx264", 0, "the length of the source is not known"},
        {"fixed-rate encoder",
         {10 * kMB, 10'000'000, "dv", true},
         "dvvideo",
         0,
         "cannot be aimed at with the video encoder dvvideo"},
        {"VCD", {10 * kMB, 10'000'000, "mpg", true}, "", 1, "a VCD has a fixed bit rate"},
    };
    for (const RefusalCase& refusal : cases) {
        OutputOptions output = H264Output();
        output.VideoCodec = refusal.VideoCodec;
        output.Target = refusal.DiscTarget;
        const std::optional<std::string> reason = AimAtTargetSize(refusal.Job, output);
        ASSERT_TRUE(reason) << refusal.Name;
        // Each reason is matched as a part of the message, so only its telling words are listed.
        EXPECT_NE(reason->find(refusal.Reason), std::string::npos) << refusal.Name << ": " << *reason;
        // A refusal leaves the options as they were: one pass, and VideoBitrate still -1.
        EXPECT_FALSE(output.TwoPass) << refusal.Name;
        EXPECT_EQ(output.VideoBitrate, -1) << refusal.Name;
    }
}

} // namespace
} // namespace varno::test
