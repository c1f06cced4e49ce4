// Where the floor's encoders deliver: every packet an encoder has ready goes straight to the
// interleaving muxer.
#pragma once

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace varno::bench {

struct FloorOutput
{
    AVCodecContext* Encoder;
    AVStream* Stream;
    AVFormatContext* Muxer;
    AVPacket* Packet;
};

// Hands `frame` (none: the end of the stream) to the encoder and writes the packets it returns.
void EncodeAndWrite(const FloorOutput& output, const AVFrame* frame);

} // namespace varno::bench
