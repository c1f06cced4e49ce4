/*
 * Writes the benchmark's synthetic clip, a moving picture and a stereo tone sweep, each encoded as
 * a ClipRecipe says and muxed into one container file. WriteClip builds one Track per stream. It
 * then keeps encoding the next frame of whichever unfinished track is earliest in time, so packets
 * reach the interleaving writer close to time order. A track that has reached its end is flushed
 * and marked done, and the loop stops when both are done. BenchClip caches the clip by file name
 * in a shared temporary folder, writing it only when missing.
 */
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

// Frees the output context and its I/O on every exit from WriteClip, exceptions included.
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
    // Counts frames for video and samples for audio, since each encoder's time base is one over
    // its rate.
    std::int64_t next = 0; // next frame's time in the encoder's time base
    // In the same units as next: 10 s at 30 frames a second gives 300, and at 48,000 samples a
    // second gives 480,000.
    std::int64_t end = 0;
    bool done = false;
};

void OpenTrack(Track& track, AVFormatContext* output, AVDictionary** options)
{
    // Must be set before the encoder opens, so its setup data goes into the container header
    // instead of the stream.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        track.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(track.encoder.get(), track.encoder->codec, options), "open fixture encoder");
    track.stream = Require(avformat_new_stream(output, nullptr), "fixture stream");
    Check(avcodec_parameters_from_context(track.stream->codecpar, track.encoder.get()), "stream parameters");
    // The muxer may change this time base when the header is written, which is why WritePackets
    // rescales every packet.
    track.stream->time_base = track.encoder->time_base;
}

Track VideoTrack(AVFormatContext* output, const ClipRecipe& recipe)
{
    Track track;
    const AVCodec* codec = Require(avcodec_find_encoder_by_name(recipe.VideoEncoder),
                                   std::string("video encoder ") + recipe.VideoEncoder);
    track.encoder.reset(Require(avcodec_alloc_context3(codec), "video context"));
    AVCodecContext& encoder = *track.encoder;
    encoder.width = recipe.Width;
    encoder.height = recipe.Height;
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.time_base = {1, recipe.FrameRate};
    encoder.framerate = {recipe.FrameRate, 1};
    encoder.sample_aspect_ratio = {1, 1};
    encoder.bit_rate = recipe.VideoBitRate;
    encoder.gop_size = recipe.KeyframeInterval;
    AVDictionary* options = nullptr;
    // The preset is passed only when the recipe names one.
    if (recipe.VideoPreset != nullptr)
        av_dict_set(&options, "preset", recipe.VideoPreset, 0);
    OpenTrack(track, output, &options);
    av_dict_free(&options);
    track.stream->avg_frame_rate = encoder.framerate;
    track.stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
    track.frame->format = encoder.pix_fmt;
    track.frame->width = encoder.width;
    track.frame->height = encoder.height;
    // Allocated once; each later frame reuses it after av_frame_make_writable.
    Check(av_frame_get_buffer(track.frame.get(), 0), "picture buffer");
    track.end = static_cast<std::int64_t>(recipe.Seconds * recipe.FrameRate);
    return track;
}

// The list ends at AV_SAMPLE_FMT_NONE; a codec with no list gives false.
bool TakesPlanarFloat(const AVCodec& codec)
{
    for (const AVSampleFormat* format = codec.sample_fmts; format != nullptr && *format != AV_SAMPLE_FMT_NONE;
         ++format) {
        if (*format == AV_SAMPLE_FMT_FLTP)
            return true;
    }
    return false;
}

Track AudioTrack(AVFormatContext* output, const ClipRecipe& recipe)
{
    Track track;
    const AVCodec* codec = Require(avcodec_find_encoder_by_name(recipe.AudioEncoder),
                                   std::string("audio encoder ") + recipe.AudioEncoder);
    // The sweep is written as planar float samples.
    if (!TakesPlanarFloat(*codec))
        throw std::runtime_error(std::string(recipe.AudioEncoder) + " does not take planar float samples");
    track.encoder.reset(Require(avcodec_alloc_context3(codec), "audio context"));
    AVCodecContext& encoder = *track.encoder;
    encoder.sample_rate = recipe.SampleRate;
    encoder.sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder.time_base = {1, recipe.SampleRate};
    encoder.bit_rate = recipe.AudioBitRate;
    av_channel_layout_default(&encoder.ch_layout, 2);
    OpenTrack(track, output, nullptr);
    track.frame->format = encoder.sample_fmt;
    track.frame->sample_rate = encoder.sample_rate;
    // The opened encoder's frame size sets how many samples each frame carries.
    track.frame->nb_samples = encoder.frame_size;
    Check(av_channel_layout_copy(&track.frame->ch_layout, &encoder.ch_layout), "channel layout");
    Check(av_frame_get_buffer(track.frame.get(), 0), "sample buffer");
    track.end = static_cast<std::int64_t>(recipe.Seconds * recipe.SampleRate);
    return track;
}

void WritePackets(AVFormatContext* output, Track& track, AVPacket* packet)
{
    while (true) {
        const int result = avcodec_receive_packet(track.encoder.get(), packet);
        // EAGAIN means the encoder wants more frames, and EOF comes only after the flush.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "fixture encoding");
        // Moves timestamps from the encoder's time base to the stream's, which can differ once the
        // header is written.
        av_packet_rescale_ts(packet, track.encoder->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        Check(av_interleaved_write_frame(output, packet), "fixture packet");
    }
}

void EncodeNext(AVFormatContext* output, Track& track, AVPacket* packet, double seconds)
{
    AVFrame* frame = track.frame.get();
    // Once past the end, a null frame flushes the encoder and the track is marked done, so
    // WriteClip stops choosing it.
    if (track.next >= track.end) {
        Check(avcodec_send_frame(track.encoder.get(), nullptr), "fixture flush");
        WritePackets(output, track, packet);
        track.done = true;
        return;
    }
    // Copies the buffer when the encoder still holds a reference to it, so painting cannot change
    // a frame already sent.
    Check(av_frame_make_writable(frame), "writable frame");
    if (track.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        PaintMovingPicture(*frame, static_cast<int>(track.next));
        frame->pts = track.next++;
    } else {
        // Planar stereo keeps the left channel in data[0] and the right in data[1]; every frame is
        // a full nb_samples, so the last may go past end.
        FillToneSweep(reinterpret_cast<float*>(frame->data[0]), reinterpret_cast<float*>(frame->data[1]),
                      frame->nb_samples, track.next, track.encoder->sample_rate, seconds);
        // Audio time advances by the frame's sample count, for example 0, 1024, 2048.
        frame->pts = track.next;
        track.next += frame->nb_samples;
    }
    Check(avcodec_send_frame(track.encoder.get(), frame), "fixture frame");
    WritePackets(output, track, packet);
}

void WriteClip(const std::string& path, const ClipRecipe& recipe)
{
    OutputFile file;
    Check(avformat_alloc_output_context2(&file.context, nullptr, recipe.Container, path.c_str()),
          "fixture format");
    // Both streams are created before the header is written, because the muxer needs them all by
    // then.
    Track tracks[] = {VideoTrack(file.context, recipe), AudioTrack(file.context, recipe)};
    Check(avio_open(&file.context->pb, path.c_str(), AVIO_FLAG_WRITE), "create " + path);
    Check(avformat_write_header(file.context, nullptr), "fixture header");
    PacketPtr packet(Require(av_packet_alloc(), "packet"));
    while (true) {
        // Compares across time bases: video at frame 3 of 1/30 is 0.1 s and audio at sample 4096
        // of 1/48000 is about 0.085 s, so audio goes first; on a tie the earlier track, video,
        // wins.
        Track* earliest = nullptr;
        for (Track& track : tracks) {
            if (!track.done &&
                (earliest == nullptr || av_compare_ts(track.next, track.encoder->time_base, earliest->next,
                                                      earliest->encoder->time_base) < 0))
                earliest = &track;
        }
        if (earliest == nullptr)
            break;
        EncodeNext(file.context, *earliest, packet.get(), recipe.Seconds);
    }
    // The trailer finishes the container; without it the file may not be readable.
    Check(av_write_trailer(file.context), "fixture trailer");
}

} // namespace

std::string BenchClip(const ClipRecipe& recipe, bool& written)
{
    const auto folder = std::filesystem::temp_directory_path() / "varno-bench";
    std::filesystem::create_directories(folder);
    const auto path = folder / recipe.FileName;
    // Tells the caller whether this call made the clip.
    written = !std::filesystem::exists(path);
    if (written) {
        // Written under another name first: an interrupted run never leaves a partial clip behind.
        const auto partial = folder / (recipe.FileName + "." + std::to_string(getpid()) + ".part");
        try {
            WriteClip(partial.string(), recipe);
        } catch (...) {
            // The partial file is removed before the error goes on, so no stray part is left
            // behind.
            std::filesystem::remove(partial);
            throw;
        }
        std::filesystem::rename(partial, path);
    }
    return path.string();
}

std::string BenchFixture(bool& written)
{
    ClipRecipe recipe;
    // The file name is the cache key: a clip under this name is reused whatever the recipe now
    // says.
    recipe.FileName = "moving-720p-10s-v1.mp4";
    return BenchClip(recipe, written);
}

} // namespace varno::bench
