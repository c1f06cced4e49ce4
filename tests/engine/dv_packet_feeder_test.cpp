// The DV muxer aborts the process when a waiting picture is completed by sound that ends just short of the
// next frame's share; these tests feed it in exactly the orders that did so, through the feeder, in a child
// process each, so that a regression fails the test instead of ending the test program.
#include "engine/transcode/dv_packet_feeder.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

struct DvCase
{
    const char* Name;
    bool Ntsc;
    int LeastPiece;    // sound pieces of LeastPiece to 2 x LeastPiece - 1 samples
    int SoundLead;     // in frames; negative: a picture goes out before its own sound
    double SoundShare; // how much of the pictures' time the sound lasts
};

void PrintTo(const DvCase& dvCase, std::ostream* stream)
{
    *stream << dvCase.Name;
}

constexpr int kFrames = 600;

// Writes kFrames pictures of blank DV bytes and 48 kHz stereo sound in random pieces, in the order the
// case gives, through the feeder; exits 0 when the file holds every frame.
[[noreturn]] void WriteDvFile(const std::string& path, const DvCase& dvCase)
{
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "dv", path.c_str()) < 0)
        std::_Exit(10);
    AVStream* video = avformat_new_stream(context, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
    video->codecpar->width = 720;
    video->codecpar->height = dvCase.Ntsc ? 480 : 576;
    video->codecpar->format = dvCase.Ntsc ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
    video->time_base = dvCase.Ntsc ? AVRational{1001, 30000} : AVRational{1, 25};
    AVStream* audio = avformat_new_stream(context, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = 48000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 2);
    audio->time_base = {1, 48000};
    if (avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(context, nullptr) < 0 || !DvPacketFeeder::Needed(*context))
        std::_Exit(11);
    DvPacketFeeder feeder(*context);
    const int frameBytes = dvCase.Ntsc ? 120000 : 144000;
    const double framesPerSecond = dvCase.Ntsc ? 30000.0 / 1001 : 25.0;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pieceSamples(dvCase.LeastPiece, 2 * dvCase.LeastPiece - 1);
    AVPacket* packet = av_packet_alloc();
    std::int64_t samplesWritten = 0;
    const auto soundEnd = static_cast<std::int64_t>(kFrames / framesPerSecond * 48000 * dvCase.SoundShare);
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto soundUntil = std::min<std::int64_t>(
            soundEnd, static_cast<std::int64_t>((frame + 1 + dvCase.SoundLead) * 48000 / framesPerSecond));
        while (samplesWritten < soundUntil) {
            const int samples = pieceSamples(random);
            if (av_new_packet(packet, samples * 4) < 0)
                std::_Exit(12);
            std::memset(packet->data, 0, static_cast<std::size_t>(samples) * 4);
            packet->stream_index = audio->index;
            packet->pts = packet->dts = av_rescale_q(samplesWritten, {1, 48000}, audio->time_base);
            packet->duration = av_rescale_q(samples, {1, 48000}, audio->time_base);
            samplesWritten += samples;
            if (feeder.Write(*packet) < 0)
                std::_Exit(13);
        }
        if (av_new_packet(packet, frameBytes) < 0)
            std::_Exit(12);
        std::memset(packet->data, 0, static_cast<std::size_t>(frameBytes));
        packet->stream_index = video->index;
        packet->pts = packet->dts = frame;
        packet->duration = 1;
        packet->flags = AV_PKT_FLAG_KEY;
        if (feeder.Write(*packet) < 0)
            std::_Exit(14);
    }
    if (feeder.Finish() < 0 || av_write_trailer(context) < 0)
        std::_Exit(15);
    avio_closep(&context->pb);
    avformat_free_context(context);
    av_packet_free(&packet);
    struct stat written
    {
    };
    std::_Exit(
        stat(path.c_str(), &written) == 0 && written.st_size == std::int64_t{kFrames} * frameBytes ? 0 : 16);
}

class DvFeeding : public ::testing::TestWithParam<DvCase>
{
};

TEST_P(DvFeeding, EveryFrameIsWrittenWithoutAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    const std::string path = folder.File("out.dv");
    EXPECT_EXIT(WriteDvFile(path, GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(SoundOrders, DvFeeding,
                         ::testing::Values(DvCase{"NtscSoundAfterItsPicture", true, 1000, -1, 1.0},
                                           DvCase{"NtscSoundBeforeItsPicture", true, 1000, 0, 1.0},
                                           DvCase{"NtscSmallPieces", true, 100, -1, 1.0},
                                           DvCase{"NtscSoundFarAhead", true, 1602, 100, 1.0},
                                           DvCase{"NtscSoundEndsEarly", true, 1000, -1, 0.6},
                                           DvCase{"PalSoundAfterItsPicture", false, 1000, -1, 1.0},
                                           DvCase{"PalSoundEndsEarly", false, 1000, -1, 0.6}),
                         [](const ::testing::TestParamInfo<DvCase>& tested) {
                             return std::string(tested.param.Name);
                         });

} // namespace
} // namespace varno::test
