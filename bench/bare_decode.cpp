/*
 * Decodes a clip's best video stream and best audio stream to the end with direct library calls
 * and reports the processor time spent. DecodeBare opens the input and builds one Decoder per
 * media type through OpenDecoder. It hands each packet it reads to the decoder whose stream index
 * matches, then drains every decoder with a null packet through Decode. A Decoder with no context,
 * because the file has no such stream, is skipped in both passes. The handles are freed when the
 * inner block ends, so that cleanup falls inside the timed span.
 */
#include "bare_decode.h"

#include "av_check.h"
#include "isolated_run.h"
#include "media/av_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::bench {

namespace {

// One stream's decoding state; when the file has no stream of the type, StreamIndex stays negative
// and Context stays empty, and callers test Context.
struct Decoder
{
    int StreamIndex = -1;
    CodecContextPtr Context;
    long Frames = 0;
};

Decoder OpenDecoder(AVFormatContext* input, AVMediaType type)
{
    Decoder decoder;
    const AVCodec* codec = nullptr;
    // Negative when no stream of this type, or no decoder for it, is found; on success it also
    // sets `codec` to the decoder to open.
    decoder.StreamIndex = av_find_best_stream(input, type, -1, -1, &codec, 0);
    if (decoder.StreamIndex < 0)
        return decoder;
    const AVStream* stream = input->streams[decoder.StreamIndex];
    decoder.Context.reset(Require(avcodec_alloc_context3(codec), "decoder context"));
    Check(avcodec_parameters_to_context(decoder.Context.get(), stream->codecpar), "decoder parameters");
    // Gives the decoder the stream's time base, so it reads packet timestamps in the units the
    // demuxer wrote them.
    decoder.Context->pkt_timebase = stream->time_base;
    // Zero lets the library choose the number of decoding threads.
    decoder.Context->thread_count = 0;
    Check(avcodec_open2(decoder.Context.get(), codec, nullptr), "open decoder");
    return decoder;
}

// Sends `packet` (null to drain) and takes every picture or block of sound it gives.
void Decode(Decoder& decoder, const AVPacket* packet, AVFrame* frame)
{
    Check(avcodec_send_packet(decoder.Context.get(), packet), "decode");
    for (;;) {
        const int result = avcodec_receive_frame(decoder.Context.get(), frame);
        // EAGAIN means the decoder wants more input, and EOF comes only after draining; either one
        // ends this round, while any other negative result throws.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "decoded frame");
        // Only the count is kept, so each frame's buffers are released at once and the same frame
        // is reused.
        av_frame_unref(frame);
        ++decoder.Frames;
    }
}

} // namespace

BareDecode DecodeBare(const std::string& path)
{
    BareDecode decoded;
    // Taken before the file is opened, so opening and probing are counted.
    const double start = CpuSecondsSoFar();
    {
        AVFormatContext* opened = nullptr;
        Check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "open " + path);
        InputContextPtr input(opened);
        Check(avformat_find_stream_info(input.get(), nullptr), "stream information");
        Decoder decoders[] = {OpenDecoder(input.get(), AVMEDIA_TYPE_VIDEO),
                              OpenDecoder(input.get(), AVMEDIA_TYPE_AUDIO)};
        PacketPtr packet(Require(av_packet_alloc(), "packet"));
        FramePtr frame(Require(av_frame_alloc(), "frame"));
        // Any negative result, end of file included, ends the reading.
        while (av_read_frame(input.get(), packet.get()) >= 0) {
            for (Decoder& decoder : decoders) {
                if (decoder.Context && packet->stream_index == decoder.StreamIndex)
                    Decode(decoder, packet.get(), frame.get());
            }
            // Drops this packet's reference before the next read refills the packet.
            av_packet_unref(packet.get());
        }
        // A null packet drains frames the decoders still hold; skipping this would undercount the
        // tail of each stream.
        for (Decoder& decoder : decoders) {
            if (decoder.Context)
                Decode(decoder, nullptr, frame.get());
        }
        // Index 0 is video by the array's order; audio is decoded but not reported.
        decoded.Pictures = decoders[0].Frames;
    }
    decoded.CpuSeconds = CpuSecondsSoFar() - start;
    return decoded;
}

} // namespace varno::bench
