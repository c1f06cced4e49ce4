// The two passes of a sized task: what each pass's records are, and how their progress adds up.
#include "convert/two_pass.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// One record with TwoPass set is enough for WantsTwoPasses here, even though the second output has
// no record at all.
TEST(TwoPassTest, PassOneDiscardsItsPicturesAndSkipsTheSoundPassTwoWritesTheOutput)
{
    OutputOptions record;
    record.FileName = "/videos/clip.avi";
    record.TwoPass = true;
    record.VideoBitrate = 700'000;
    const std::vector<TaskOutput> outputs = {{"/videos/clip.avi", record},
                                             {"/videos/copy.mp4", std::nullopt}};
    ASSERT_TRUE(WantsTwoPasses(outputs));

    // Pass one's record writes to the null format at a path inside the given folder, with sound
    // and subtitles off and TwoPass cleared, and it names its statistics log in that folder.
    const std::vector<TaskOutput> first = PassOutputs(outputs, 1, "/tmp/pass");
    const OutputOptions& one = *first[0].Record;
    EXPECT_EQ(one.Pass, 1);
    EXPECT_FALSE(one.TwoPass);
    EXPECT_EQ(one.FileFormat, "null");
    EXPECT_EQ(first[0].FileName.rfind("/tmp/pass/", 0), 0u);
    EXPECT_TRUE(one.DisableAudio);
    EXPECT_TRUE(one.DisableSubtitle);
    // The real container's encoder and timing: AVI takes MPEG-4 pictures at a fixed rate.
    EXPECT_EQ(one.VideoCodec, "mpeg4");
    EXPECT_EQ(one.VideoSyncMethod, 1);
    EXPECT_EQ(one.PassLogFile, "/tmp/pass/statistics-0");
    EXPECT_FALSE(first[1].Record);

    // Pass two writes the real file with its sound and the asked bitrate, and reads the same log
    // path that pass one wrote its statistics to.
    const std::vector<TaskOutput> second = PassOutputs(outputs, 2, "/tmp/pass");
    const OutputOptions& two = *second[0].Record;
    EXPECT_EQ(two.Pass, 2);
    EXPECT_EQ(second[0].FileName, "/videos/clip.avi");
    EXPECT_EQ(two.PassLogFile, one.PassLogFile);
    EXPECT_FALSE(two.DisableAudio);
    EXPECT_EQ(two.VideoBitrate, 700'000);
}

TEST(TwoPassTest, TheFirstPassFillsTheFirstHalfOfTheProgress)
{
    // Worked: with 4,000,000 of 10,000,000 done, pass one reports half of it, 2,000,000, and pass
    // two adds the first half, 5,000,000 + 2,000,000 = 7,000,000; only pass two keeps Last.
    ProgressReport report;
    report.TotalDuration = 10'000'000;
    report.Time = 4'000'000;
    report.Last = true;
    EXPECT_EQ(PassProgress(report, 1).Time, 2'000'000);
    EXPECT_FALSE(PassProgress(report, 1).Last);
    EXPECT_EQ(PassProgress(report, 2).Time, 7'000'000);
    EXPECT_TRUE(PassProgress(report, 2).Last);
    report.TotalDuration = -1; // unknown: left as it is
    EXPECT_EQ(PassProgress(report, 2).Time, 4'000'000);
}

TEST(TwoPassTest, TheStatisticsFolderGoesWithEverythingInIt)
{
    std::string path;
    {
        // The folder and the log file made in it are both gone once PassFolder leaves scope.
        const PassFolder folder;
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        std::FILE* file = std::fopen((path + "/statistics-0.log").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace varno::test
