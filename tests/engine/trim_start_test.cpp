// A conversion from a start time begins with the source's picture at that time, whatever the source's
// group-of-pictures structure: key pictures every 0.6 s or only the first one, B pictures, open groups,
// and containers that seek by an index or by searching their timestamps. The first picture written is
// compared with the picture an independent decoder gives for that time, reading the source from its start.
#include "conversion.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "fixtures/media_writer.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

constexpr int kFramesPerSecond = 20;
constexpr int kOneKeyPicture = 1000; // longer than the clip: its first picture is its only key picture

struct Source
{
    const char* File; // the extension picks the container
    const char* Codec;
    const char* PixelFormat;
    int KeyInterval;
    int BFrames; // -1: the encoder's default
};

TEST(TrimStart, TheFirstPictureIsTheSourcesPictureAtTheStartForEveryGroupStructure)
{
    LoadMediaLibraries();
    TempFolder folder;
    const Source sources[] = {
        // H.264 with the encoder's B pictures (pyramid included)
        {"h264_420.mp4", "libx264", "yuv420p", 12, -1},
        {"h264_420.ts", "libx264", "yuv420p", 12, -1},
        {"h264_420_one_key.mkv", "libx264", "yuv420p", kOneKeyPicture, -1},
        {"h264_420_one_key.ts", "libx264", "yuv420p", kOneKeyPicture, -1},
        {"h264_444_one_key.mp4", "libx264", "yuv444p", kOneKeyPicture, -1},
        {"h264_444_one_key.ts", "libx264", "yuv444p", kOneKeyPicture, -1},
        // MPEG-2 groups are open: their first B pictures refer to the group before
        {"mpeg2_open.mpg", "mpeg2video", "yuv420p", 12, 2},
        {"mpeg2_open.ts", "mpeg2video", "yuv420p", 12, 2},
        {"mpeg2_one_key.mpg", "mpeg2video", "yuv420p", kOneKeyPicture, 2},
        {"mpeg4_b.avi", "mpeg4", "yuv420p", 12, 2},
        {"mpeg4_b_one_key.mp4", "mpeg4", "yuv420p", kOneKeyPicture, 2},
        {"vp9.webm", "libvpx-vp9", "yuv420p", 12, -1},
    };
    // With a key picture every 12 pictures (0.6 s): on one, on one past 4 s, and between two.
    const std::int64_t starts[] = {2'400'000, 4'200'000, 4'350'000};

    for (const Source& source : sources) {
        MediaFileRecipe recipe;
        recipe.Video = VideoTrack{};
        recipe.Video->Codec = source.Codec;
        recipe.Video->PixelFormat = source.PixelFormat;
        recipe.Video->FrameRate = {kFramesPerSecond, 1};
        recipe.Video->Seconds = 5.0;
        recipe.Video->BitRate = 2'000'000;
        recipe.Video->KeyInterval = source.KeyInterval;
        recipe.Video->BFrames = source.BFrames;
        const std::string input = folder.File(source.File);
        WriteMediaFile(input, recipe);
        if (source.KeyInterval == kOneKeyPicture) {
            ASSERT_EQ(KeyPictures(input), 1) << source.File;
        }
        const std::vector<TimedPicture> sourcePictures = DecodeTimedVideoFile(input);

        for (const std::int64_t start : starts) {
            const std::string at = std::string(source.File) + " from " + std::to_string(start) + " µs";
            ConversionRequest request;
            request.Input = input;
            request.Output = folder.File("trimmed.avi");
            request.InputRecord.StartTime = start;
            request.OutputRecord.VideoCodec = "mpeg4";
            request.OutputRecord.ExtOptions = "qscale=2";
            request.OutputRecord.DisableAudio = true;
            request.OutputRecord.RecordingTime = 250'000;
            const Conversion result = Convert(request);
            EXPECT_TRUE(result.Finished) << at << ": " << result.Error;
            const std::vector<FramePtr> output = DecodeVideoFile(request.Output);
            const AVFrame* expected = PictureNearest(sourcePictures, start);
            ASSERT_NE(expected, nullptr) << at;
            if (output.empty()) {
                ADD_FAILURE() << at << ": no pictures";
                continue;
            }
            for (int plane = 0; plane < 3; ++plane)
                EXPECT_GE(PlanePsnr(*expected, *output.front(), plane), 35.0) << at << ", plane " << plane;
        }
    }
}

} // namespace
} // namespace varno::test
