// Encoding a decoded subtitle for an output stream and writing it.
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {
// Allocated on the first subtitle and kept for the task's later ones.
constexpr std::size_t kSubtitleBufferSize = 1024 * 1024;
} // namespace

// The subtitle's rectangle count is put back on every way out, including throws, so the caller's
// subtitle keeps its rectangles.
void Transcoder::WriteSubtitle(OutputEntry& output, AVSubtitle& subtitle)
{
    if (subtitle.pts == AV_NOPTS_VALUE) {
        if (Settings().ExitOnError)
            throw FFmpegException("Subtitle packets must have a pts");
        LogText(LogLevel::Error, "Subtitle packets must have a pts");
        return;
    }
    if (subtitleBuffer_.empty())
        subtitleBuffer_.resize(kSubtitleBufferSize);
    AVCodecContext* encoder = output.Encoder.get();
    // A bitmap subtitle of this kind is shown by one packet and cleared by a second one.
    const bool showAndClear = encoder->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
    const std::int64_t startTime = Settings().StartTime;
    // The pts becomes the moment display starts, less the start time. For example, pts 10000000
    // µs, start_display_time 500 ms and start time 2000000 µs give 8500000 µs, and
    // end_display_time, less 500, becomes the cue's span.
    subtitle.pts += static_cast<std::int64_t>(subtitle.start_display_time) * 1000 - startTime;
    subtitle.end_display_time -= subtitle.start_display_time;
    subtitle.start_display_time = 0;
    // After a start time the cues shown before it are gone, and one shown across it keeps its rest.
    if (subtitle.pts < 0) {
        // Rounded up to whole ms. A pts of -1500 µs cuts 2 ms, and a cue lasting 2 ms or less is
        // dropped.
        const std::int64_t cut = (-subtitle.pts + 999) / 1000;
        if (subtitle.end_display_time <= cut)
            return;
        subtitle.end_display_time -= static_cast<std::uint32_t>(cut);
        subtitle.pts = 0;
    }
    const unsigned rects = subtitle.num_rects;
    for (int copy = 0; copy < (showAndClear ? 2 : 1); ++copy) {
        // The second, clearing packet encodes the same subtitle with no rectangles.
        if (copy == 1)
            subtitle.num_rects = 0;
        const int size = avcodec_encode_subtitle(encoder, subtitleBuffer_.data(),
                                                 static_cast<int>(subtitleBuffer_.size()), &subtitle);
        if (size < 0) {
            subtitle.num_rects = rects;
            throw FFmpegException("Subtitle encoding failed");
        }
        const PacketPtr owned(av_packet_alloc());
        AVPacket* packet = owned.get();
        if (!packet || av_new_packet(packet, size) < 0) {
            subtitle.num_rects = rects;
            throw FFmpegException("Subtitle encoding failed");
        }
        std::copy_n(subtitleBuffer_.data(), size, packet->data);
        packet->stream_index = output.Index;
        packet->pts = av_rescale_q(subtitle.pts, AV_TIME_BASE_Q, output.Stream->time_base);
        // The span goes from ms to the stream's time base.
        packet->duration = av_rescale_q(subtitle.end_display_time, {1, 1000}, output.Stream->time_base);
        if (showAndClear)
            packet->pts += 90 * (copy == 0 ? subtitle.start_display_time : subtitle.end_display_time);
        // WriteFrame reckons the stream's end time from this dts.
        packet->dts = packet->pts;
        try {
            WriteFrame(output, *packet);
        } catch (...) {
            subtitle.num_rects = rects;
            throw;
        }
    }
    subtitle.num_rects = rects;
}

} // namespace varno
