#include "floor_output.h"

#include "av_check.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::bench {

void EncodeAndWrite(const FloorOutput& output, const AVFrame* frame)
{
    Check(avcodec_send_frame(output.Encoder, frame), "encode");
    while (true) {
        const int result = avcodec_receive_packet(output.Encoder, output.Packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "encoded packet");
        av_packet_rescale_ts(output.Packet, output.Encoder->time_base, output.Stream->time_base);
        output.Packet->stream_index = output.Stream->index;
        // Every audio packet starts a decodable unit; the engine marks them so, and so does the floor.
        if (output.Encoder->codec_type == AVMEDIA_TYPE_AUDIO)
            output.Packet->flags |= AV_PKT_FLAG_KEY;
        Check(av_interleaved_write_frame(output.Muxer, output.Packet), "write packet");
    }
}

} // namespace varno::bench
