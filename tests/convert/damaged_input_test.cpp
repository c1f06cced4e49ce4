// Files cut short or with bytes flipped, in every container family the program offers, converted through
// the component: each job converts what can be decoded or fails with a message, never takes the process
// down or hangs, and a failed job leaves no file behind.
#include "component_test_base.h"
#include "convert/convert_component.h"
#include "fixtures/damaged_copies.h"
#include "fixtures/media_fixtures.h"
#include "media/main_thread.h"
#include "support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

// The first of `codecs` this build of the libraries can encode with.
std::string AvailableEncoder(std::initializer_list<const char*> codecs)
{
    for (const char* codec : codecs) {
        if (avcodec_find_encoder_by_name(codec))
            return codec;
    }
    return {};
}

struct Family
{
    const char* Name; // the fixture's file name
    std::string Video;
    std::string Audio;
    int Width = 128;
    int Height = 96;
    int SampleRate = 44100;
    Tags MuxerOptions;
};

std::vector<Family> Families()
{
    return {
        // The header in front, as files made for streaming have it: a cut keeps it whole.
        {"family.mp4",
         AvailableEncoder({"libx264", "mpeg4"}),
         "aac",
         128,
         96,
         44100,
         {{"movflags", "+faststart"}}},
        {"family.mkv",
         AvailableEncoder({"libvpx", "mpeg4"}),
         AvailableEncoder({"libvorbis", "mp2"}),
         128,
         96,
         44100,
         {}},
        {"family.avi", "mpeg4", AvailableEncoder({"libmp3lame", "mp2"}), 128, 96, 44100, {}},
        {"family.mpg", "mpeg2video", "mp2", 128, 96, 44100, {}},
        {"family.ts", AvailableEncoder({"libx264", "mpeg2video"}), "aac", 128, 96, 44100, {}},
        {"family.ogg",
         AvailableEncoder({"libtheora", "mpeg4"}),
         AvailableEncoder({"libvorbis", "flac"}),
         128,
         96,
         44100,
         {}},
        {"family.flv", "flv", AvailableEncoder({"libmp3lame", "aac"}), 128, 96, 44100, {}},
        {"family.wmv", "wmv2", "wmav2", 128, 96, 44100, {}},
        {"family.dv", "dvvideo", "pcm_s16le", 720, 576, 48000, {}},
    };
}

std::string WriteFamily(const TempFolder& folder, const Family& family)
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = family.Video;
    video.Width = family.Width;
    video.Height = family.Height;
    video.Seconds = 1.0;
    if (family.Video == "dvvideo")
        video.PixelFormat = "yuv420p";
    recipe.Video = video;
    AudioTrack audio;
    audio.Codec = family.Audio;
    audio.SampleRate = family.SampleRate;
    audio.Seconds = 1.0;
    recipe.Audio.push_back(audio);
    recipe.MuxerOptions = family.MuxerOptions;
    const std::string path = folder.File(family.Name);
    WriteMediaFile(path, recipe);
    return path;
}

// Where the first packet's data starts: everything before it is the container's header.
std::size_t HeaderSize(const std::string& path, std::size_t fileSize)
{
    AVFormatContext* context = nullptr;
    std::int64_t position = -1;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        if (packet && av_read_frame(context, packet) == 0)
            position = packet->pos;
        av_packet_free(&packet);
        avformat_close_input(&context);
    }
    return position > 0 ? static_cast<std::size_t>(position) : fileSize / 100;
}

bool Readable(const std::string& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0)
        return false;
    const bool streams = avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams > 0;
    avformat_close_input(&context);
    return streams;
}

using Damage = test::DamagedCopy;

std::vector<Damage> Damages(const std::string& whole, std::size_t header)
{
    // A few flips anywhere, many anywhere, and some in the header, where each does the most harm.
    return test::DamagedCopies(whole,
                               {{"header only", header},
                                {"1 %", whole.size() / 100},
                                {"10 %", whole.size() / 10},
                                {"50 %", whole.size() / 2},
                                {"90 %", whole.size() * 9 / 10}},
                               {{1, 3, 0}, {2, 12, 0}, {3, 6, 3}}, std::max<std::size_t>(header, 64));
}

class DamagedInputTest : public ComponentTestBase
{
protected:
    // Converts `input` into `output` (MPEG-4 and MP2 in AVI, at a size of its own, so every picture is
    // scaled; with `filtered` through a filter chain), in this thread. The job's end, or nothing when
    // the input was refused.
    std::optional<TerminateInfo> Convert(const std::string& input, const std::string& output, bool filtered)
    {
        component.ClearTasks();
        terminations.clear();
        const int index = component.AddTask(input);
        if (index == ConvertComponent::kNoTask) {
            EXPECT_FALSE(component.LastError().empty());
            return std::nullopt;
        }
        OutputOptions options;
        options.VideoCodec = "mpeg4";
        options.AudioCodec = "mp2";
        options.FrameSize = "96x64";
        if (filtered)
            options.VideoFilters = "hflip";
        EXPECT_TRUE(component.SetOutputFile(index, output, &options)) << component.LastError();
        component.StartTask(0);
        EXPECT_EQ(terminations.size(), 2u);
        return terminations.empty() ? std::nullopt : std::optional(terminations.front());
    }
};

TEST_F(DamagedInputTest, EveryContainerCutOrFlippedConvertsWhatItCanOrFailsCleanly)
{
    int converted = 0;
    int failed = 0;
    int turn = 0;
    for (const Family& family : Families()) {
        const std::string whole = ReadTextFile(WriteFamily(folder, family));
        const std::size_t header = HeaderSize(folder.File(family.Name), whole.size());
        for (const Damage& damage : Damages(whole, header)) {
            SCOPED_TRACE(std::string(family.Name) + ", " + damage.Label);
            const std::string input = folder.File(std::string("damaged_") + family.Name);
            const std::string output = folder.File("out.avi");
            WriteTextFile(input, damage.Bytes);
            const auto started = std::chrono::steady_clock::now();
            const std::optional<TerminateInfo> end = Convert(input, output, ++turn % 2 == 0);
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
            if (!end || end->Exception) {
                ++failed;
                if (end) {
                    EXPECT_FALSE(end->ExceptionMsg.empty());
                }
                EXPECT_FALSE(std::filesystem::exists(output)) << "a failed job leaves no file";
            } else {
                ++converted;
                EXPECT_TRUE(end->Finished);
                EXPECT_TRUE(Readable(output));
            }
            std::filesystem::remove(output);
        }
    }
    // The damage is mild enough in most cases that something is left to convert.
    EXPECT_GT(converted, failed);
}

TEST_F(DamagedInputTest, ADamagedFileBetweenTwoGoodOnesFailsAloneWithoutAFile)
{
    const Family family{"header.mp4",
                        AvailableEncoder({"libx264", "mpeg4"}),
                        "aac",
                        320,
                        240,
                        44100,
                        {{"movflags", "+faststart"}}};
    const std::string whole = ReadTextFile(WriteFamily(folder, family));
    // The header whole, not one picture: the file opens but nothing in it can be decoded.
    const std::string damaged = folder.File("cut.mp4");
    WriteTextFile(damaged, whole.substr(0, HeaderSize(folder.File("header.mp4"), whole.size()) + 100));

    std::vector<std::string> outputs;
    for (const std::string& input : {fixtures.VideoWithAudio(), damaged, fixtures.VideoWithAudio()}) {
        const int index = component.AddTask(input);
        ASSERT_NE(index, ConvertComponent::kNoTask) << component.LastError();
        outputs.push_back(folder.File("out" + std::to_string(index) + ".avi"));
        OutputOptions options;
        options.VideoCodec = "mpeg4";
        ASSERT_TRUE(component.SetOutputFile(index, outputs.back(), &options)) << component.LastError();
    }
    component.StartTask(1);
    WaitForAllDone();

    const std::vector<TerminateInfo> events = Terminations();
    ASSERT_EQ(events.size(), 4u);
    for (int good : {0, 2}) {
        EXPECT_TRUE(events[good].Finished) << events[good].ExceptionMsg;
        EXPECT_FALSE(events[good].Exception);
        EXPECT_TRUE(Readable(outputs[good]));
    }
    EXPECT_TRUE(events[1].Exception);
    EXPECT_EQ(events[1].ExceptionMsg, damaged + ": Invalid data found when processing input");
    EXPECT_FALSE(std::filesystem::exists(outputs[1]));
}

} // namespace
} // namespace varno::test
