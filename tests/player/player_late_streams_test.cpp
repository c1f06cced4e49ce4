// An MPEG-TS file whose streams appear late: the read thread adds them to the container while the host
// reads the file's description on the main thread.
#include "player_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Video alone for six seconds (longer than the stream search reads), then video and sound on new
// packet ids: a second programme table brings two streams the file's start did not announce.
std::string LateStreamsFile(TempFolder& folder)
{
    MediaFileRecipe first;
    VideoTrack video;
    video.Seconds = 6;
    video.KeyInterval = 25;
    first.Video = video;
    MediaFileRecipe second = first;
    second.Video->Seconds = 1;
    second.Video->StartSeconds = 6;
    AudioTrack audio;
    audio.Seconds = 1;
    audio.StartSeconds = 6;
    second.Audio = {audio};
    second.MuxerOptions = {{"mpegts_start_pid", "0x300"}, {"mpegts_pmt_start_pid", "0x1100"}};
    const std::string firstPath = folder.File("first.ts"), secondPath = folder.File("second.ts");
    WriteMediaFile(firstPath, first);
    WriteMediaFile(secondPath, second);
    const std::string path = folder.File("late.ts");
    std::ofstream(path, std::ios::binary) << ReadBytes(firstPath) << ReadBytes(secondPath);
    return path;
}

// The streams the container knows after its stream search, and after reading every packet.
std::pair<unsigned, unsigned> StreamsBeforeAndAfterReading(const std::string& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return {0, 0};
    avformat_find_stream_info(context, nullptr);
    const unsigned before = context->nb_streams;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0)
        av_packet_unref(packet);
    av_packet_free(&packet);
    const unsigned after = context->nb_streams;
    avformat_close_input(&context);
    return {before, after};
}

TEST_F(PlayerTest, TheFilesDescriptionStaysWhileTheReadThreadAddsStreams)
{
    DeadlockWatch watch("streams that appear late", std::chrono::seconds(120));
    const std::string path = LateStreamsFile(folder);
    const auto [before, after] = StreamsBeforeAndAfterReading(path);
    ASSERT_GT(after, before) << "the file's streams all appear at its start";

    MakePlayer(manualClock);
    player->SetDisableAudio(true);
    ASSERT_TRUE(OpenAndWait(path, false)) << player->LastErrMsg();
    const std::string described = player->Probe().GetInfoText();
    const int streams = player->Probe().StreamCount();
    EXPECT_EQ(streams, static_cast<int>(before));
    // The clock runs fast, so the read thread reaches the new streams soon; the host reads the
    // description meanwhile, as a window does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Saw(PlayState::End) && std::chrono::steady_clock::now() < until) {
        manualClock.Advance(0.1);
        PumpFor(0.005);
        EXPECT_EQ(player->Probe().StreamCount(), streams);
        EXPECT_EQ(player->Probe().GetInfoText(), described);
    }
    EXPECT_TRUE(Saw(PlayState::End));
}

} // namespace
} // namespace varno::test
