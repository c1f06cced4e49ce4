#include "bench_fixture.h"

#include "av_check.h"
#include "media/av_handles.h"
#include "moving_picture.h"
#include "tone_sweep.h"

#include <filesystem>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace varno::bench {

namespace {

// Bump when the content changes, so an older cached file is not reused.
constexpr const char* kFixtureName = "moving-720p-10s-v1.mp4";

struct OutputFile
{
    ~OutputFile()
    {
        if (context != nullptr) {
            avio_closep(&context->pb);
            avformat_free_context(context);
        }
    }
    AVFormatContext* context = nullptr;
};

struct Track
{
    CodecContextPtr encoder;
    AVStream* stream = nullptr;
    FramePtr frame{av_frame_alloc()};
    std::int64_t next = 0; // next frame's time in the encoder's time base
    std::int64_t end = 0;
    bool done = false;
};

void OpenTrack(Track& track, AVFormatContext* output, AVDictionary** options)
{
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(track.encoder.get(), track.encoder->codec, options), "open fixture encoder");
    track.stream = Require(avformat_new_stream(output, nullptr), "fixture stream");
    Check(avcodec_parameters_from_context(track.stream->codecpar, track.encoder.get()), "stream parameters");
    track.stream->time_base = track.encoder->time_base;
}

Track VideoTrack(AVFormatContext* output)
{
    Track track;
    const AVCodec* codec = Require(avcodec_find_encoder_by_name("libx264"), "H.264 encoder");
    track.encoder.reset(Require(avcodec_alloc_context3(codec), "H.264 context"));
    AVCodecContext& encoder = *track.encoder;
    encoder.width = kFixtureWidth;
    encoder.height = kFixtureHeight;
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.time_base = {1, kFixtureFrameRate};
    encoder.framerate = {kFixtureFrameRate, 1};
    encoder.sample_aspect_ratio = {1, 1};
    encoder.bit_rate = 6000000;
    encoder.gop_size = 2 * kFixtureFrameRate;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    OpenTrack(track, output, &options);
    av_dict_free(&options);
    track.stream->avg_frame_rate = encoder.framerate;
    track.stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    track.frame->format = encoder.pix_fmt;
    track.frame->width = encoder.width;
    track.frame->height = encoder.height;
    Check(av_frame_get_buffer(track.frame.get(), 0), "picture buffer");
    track.end = static_cast<std::int64_t>(kFixtureSeconds * kFixtureFrameRate);
    return track;
}

Track AudioTrack(AVFormatContext* output)
{
    Track track;
    const AVCodec* codec = Require(avcodec_find_encoder(AV_CODEC_ID_AAC), "AAC encoder");
    track.encoder.reset(Require(avcodec_alloc_context3(codec), "AAC context"));
    AVCodecContext& encoder = *track.encoder;
    encoder.sample_rate = kFixtureSampleRate;
    encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder.time_base = {1, kFixtureSampleRate};
    encoder.bit_rate = 192000;
    av_channel_layout_default(&encoder.ch_layout, 2);
    OpenTrack(track, output, nullptr);
    track.frame->format = encoder.sample_fmt;
    track.frame->sample_rate = encoder.sample_rate;
    track.frame->nb_samples = encoder.frame_size;
    Check(av_channel_layout_copy(&track.frame->ch_layout, &encoder.ch_layout), "channel layout");
    Check(av_frame_get_buffer(track.frame.get(), 0), "sample buffer");
    track.end = static_cast<std::int64_t>(kFixtureSeconds * kFixtureSampleRate);
    return track;
}

void WritePackets(AVFormatContext* output, Track& track, AVPacket* packet)
{
    while (true) {
        const int result = avcodec_receive_packet(track.encoder.get(), packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "fixture encoding");
        av_packet_rescale_ts(packet, track.encoder->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        Check(av_interleaved_write_frame(output, packet), "fixture packet");
    }
}

void EncodeNext(AVFormatContext* output, Track& track, AVPacket* packet)
{
    AVFrame* frame = track.frame.get();
    if (track.next >= track.end) {
        Check(avcodec_send_frame(track.encoder.get(), nullptr), "fixture flush");
        WritePackets(output, track, packet);
        track.done = true;
        return;
    }
    Check(av_frame_make_writable(frame), "writable frame");
    if (track.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        PaintMovingPicture(*frame, static_cast<int>(track.next));
        frame->pts = track.next++;
    } else {
        FillToneSweep(reinterpret_cast<float*>(frame->data[0]), reinterpret_cast<float*>(frame->data[1]),
                      frame->nb_samples, track.next, kFixtureSampleRate, kFixtureSeconds);
        frame->pts = track.next;
        track.next += frame->nb_samples;
    }
    Check(avcodec_send_frame(track.encoder.get(), frame), "fixture frame");
    WritePackets(output, track, packet);
}

void WriteFixture(const std::string& path)
{
    OutputFile file;
    Check(avformat_alloc_output_context2(&file.context, nullptr, "mp4", path.c_str()), "fixture format");
    Track tracks[] = {VideoTrack(file.context), AudioTrack(file.context)};
    Check(avio_open(&file.context->pb, path.c_str(), AVIO_FLAG_WRITE), "create " + path);
    Check(avformat_write_header(file.context, nullptr), "fixture header");
    PacketPtr packet(Require(av_packet_alloc(), "packet"));
    while (true) {
        Track* earliest = nullptr;
        for (Track& track : tracks) {
            if (!track.done &&
                (earliest == nullptr || av_compare_ts(track.next, track.encoder->time_base, earliest->next,
                                                      earliest->encoder->time_base) < 0))
                earliest = &track;
        }
        if (earliest == nullptr)
            break;
        EncodeNext(file.context, *earliest, packet.get());
    }
    Check(av_write_trailer(file.context), "fixture trailer");
}

} // namespace

std::string BenchFixture(bool& written)
{
    const auto folder = std::filesystem::temp_directory_path() / "varno-bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / kFixtureName;
    written = !std::filesystem::exists(path);
    if (written) {
        // Written under another name first: an interrupted run never leaves a partial fixture behind.
        const auto partial = folder / (std::string(kFixtureName) + "." + std::to_string(getpid()) + ".part");
        WriteFixture(partial.string());
        std::filesystem::rename(partial, path);
    }
    return path.string();
}

} // namespace varno::bench
