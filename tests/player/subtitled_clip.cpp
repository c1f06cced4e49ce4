/*
 * Builds a Matroska file with a video stream and a DVD subtitle stream of bitmap cues. It first
 * writes a plain picture file next to the target with the shared fixture writer. It then copies
 * that file's video packets into a new matroska output, encoding and interleaving each cue once
 * the copied video reaches the cue's start time. Cues start every CueSpacing seconds from 0 up to,
 * but not including, the clip's end, and each lasts CueDuration. Any failing library step throws
 * through Check or Require.
 */
#include "subtitled_clip.h"

#include "fixtures/av_steps.h"
#include "fixtures/media_writer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::test {

namespace {

struct InputClose
{
    // avformat_close_input needs the address of the pointer, so the deleter closes a local copy of
    // it.
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputClose
{
    void operator()(AVFormatContext* c) const
    {
        // The output's I/O context is opened separately with avio_open, so it is closed separately
        // before the context is freed.
        avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

constexpr int kWidth = 176;
constexpr int kHeight = 144;
// This is the time base of the encoder and the cue stream, so cue times are kept in whole
// milliseconds.
constexpr AVRational kMilliseconds{1, 1000};

// The box's picture: one colour index everywhere, and its palette of 0xAARRGGBB entries.
struct CueBitmap
{
    static constexpr int Width = 80;
    static constexpr int Height = 48;
    std::vector<std::uint8_t> Indices = std::vector<std::uint8_t>(Width * Height, 1);
    // Every index is 1, and entry 1 is fully opaque with red and blue at full and no green:
    // magenta. The other entries have zero alpha.
    std::array<std::uint32_t, 4> Palette{0x00000000, 0xFFFF00FF, 0x00000000, 0x00000000};
};

// The encoded cue that starts at `startMs` and lasts `durationMs`.
std::vector<std::uint8_t> EncodeCue(AVCodecContext* encoder, CueBitmap& bitmap, std::int64_t startMs,
                                    int durationMs)
{
    AVSubtitleRect rect{};
    // The cue is centred: (176 - 80) / 2 = 48 across and (144 - 48) / 2 = 48 down.
    rect.x = (kWidth - CueBitmap::Width) / 2;
    rect.y = (kHeight - CueBitmap::Height) / 2;
    rect.w = CueBitmap::Width;
    rect.h = CueBitmap::Height;
    rect.nb_colors = static_cast<int>(bitmap.Palette.size());
    rect.type = SUBTITLE_BITMAP;
    rect.data[0] = bitmap.Indices.data();
    rect.linesize[0] = CueBitmap::Width;
    rect.data[1] = reinterpret_cast<std::uint8_t*>(bitmap.Palette.data());
    // The rect and this array live on the stack and point into bitmap, so they are valid only
    // during the encode call below.
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    // Format 0 marks the subtitle as graphics rather than text.
    subtitle.format = 0;
    subtitle.start_display_time = 0;
    // Display times are milliseconds relative to pts: the cue shows at its pts and ends durationMs
    // later.
    subtitle.end_display_time = static_cast<std::uint32_t>(durationMs);
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    // pts is in AV_TIME_BASE (microseconds): a cue at 1500 ms gets 1,500,000.
    subtitle.pts = av_rescale_q(startMs, kMilliseconds, AV_TIME_BASE_Q);
    std::vector<std::uint8_t> bytes(64 * 1024);
    const int size =
        avcodec_encode_subtitle(encoder, bytes.data(), static_cast<int>(bytes.size()), &subtitle);
    // The encoder returns the byte count or a negative error; Check throws on the error, and the
    // buffer is then cut to the bytes written.
    Check(size, "encode cue");
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

} // namespace

void WriteSubtitledClip(const std::string& path, const SubtitledClip& clip)
{
    // The picture comes from the shared fixture writer; the cues are added while copying its packets.
    const std::string picturePath = path + ".picture.mkv";
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Seconds = clip.Seconds;
    recipe.Video = video;
    WriteMediaFile(picturePath, recipe);

    AVFormatContext* rawInput = nullptr;
    Check(avformat_open_input(&rawInput, picturePath.c_str(), nullptr, nullptr), "open " + picturePath);
    std::unique_ptr<AVFormatContext, InputClose> input(rawInput);
    Check(avformat_find_stream_info(input.get(), nullptr), "stream information");
    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A negative index means no video stream was found, and Check throws.
    Check(videoIndex, "video stream");
    const AVStream* inVideo = input->streams[videoIndex];

    AVFormatContext* rawOutput = nullptr;
    Check(avformat_alloc_output_context2(&rawOutput, nullptr, "matroska", path.c_str()), "output " + path);
    std::unique_ptr<AVFormatContext, OutputClose> output(rawOutput);
    AVStream* outVideo = Require(avformat_new_stream(output.get(), nullptr), "video stream");
    Check(avcodec_parameters_copy(outVideo->codecpar, inVideo->codecpar), "video parameters");
    // Zeroing the tag lets the Matroska muxer choose its own instead of keeping the source
    // container's.
    outVideo->codecpar->codec_tag = 0;
    outVideo->time_base = inVideo->time_base;

    const AVCodec* codec = Require(avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE), "subtitle encoder");
    std::unique_ptr<AVCodecContext, CodecFree> encoder(Require(avcodec_alloc_context3(codec), "encoder"));
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->time_base = kMilliseconds;
    Check(avcodec_open2(encoder.get(), codec, nullptr), "open subtitle encoder");
    AVStream* outCues = Require(avformat_new_stream(output.get(), nullptr), "subtitle stream");
    Check(avcodec_parameters_from_context(outCues->codecpar, encoder.get()), "subtitle parameters");
    // avformat_write_header may replace this time base, so cue times are rescaled to whatever the
    // stream holds after it.
    outCues->time_base = kMilliseconds;

    Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "create " + path);
    Check(avformat_write_header(output.get(), nullptr), "write header");

    std::unique_ptr<AVPacket, PacketFree> packet(Require(av_packet_alloc(), "packet"));
    CueBitmap bitmap;
    // With the defaults, spacing is 100 ms, duration 80 ms and end 3000 ms, giving cues at 0, 100,
    // …, 2900: 30 cues.
    const auto spacingMs = std::llround(clip.CueSpacing * 1000);
    const auto durationMs = static_cast<int>(std::lround(clip.CueDuration * 1000));
    const auto endMs = std::llround(clip.Seconds * 1000);
    std::int64_t nextCueMs = 0;
    auto writeCuesUntil = [&](std::int64_t untilMs) {
        // nextCueMs persists between calls, so each cue is written once, and only cues starting
        // before endMs are written.
        for (; nextCueMs <= untilMs && nextCueMs < endMs; nextCueMs += spacingMs) {
            std::vector<std::uint8_t> bytes = EncodeCue(encoder.get(), bitmap, nextCueMs, durationMs);
            std::unique_ptr<AVPacket, PacketFree> cue(Require(av_packet_alloc(), "cue packet"));
            Check(av_new_packet(cue.get(), static_cast<int>(bytes.size())), "cue packet");
            std::copy(bytes.begin(), bytes.end(), cue->data);
            // Subtitle packets are not reordered, so dts equals pts.
            cue->pts = cue->dts = av_rescale_q(nextCueMs, kMilliseconds, outCues->time_base);
            cue->duration = av_rescale_q(durationMs, kMilliseconds, outCues->time_base);
            cue->flags |= AV_PKT_FLAG_KEY;
            cue->stream_index = outCues->index;
            Check(av_interleaved_write_frame(output.get(), cue.get()), "write cue");
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == videoIndex) {
            // Packets without a dts fall back to their pts for the time that releases cues.
            const std::int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            // Cues due at or before this picture's time are written first, so the interleaved
            // output stays in time order.
            writeCuesUntil(av_rescale_q(dts, inVideo->time_base, kMilliseconds));
            av_packet_rescale_ts(packet.get(), inVideo->time_base, outVideo->time_base);
            packet->stream_index = outVideo->index;
            // A byte position from the source file means nothing in the new file.
            packet->pos = -1;
            Check(av_interleaved_write_frame(output.get(), packet.get()), "write picture");
        }
        // Packets of other streams are dropped, but every packet is released before the next read.
        av_packet_unref(packet.get());
    }
    // Cues after the last picture's time, up to the clip's end, are written here.
    writeCuesUntil(endMs);
    Check(av_write_trailer(output.get()), "write trailer");
}

} // namespace varno::test
