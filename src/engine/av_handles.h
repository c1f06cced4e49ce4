// Owning handles for the media libraries' frames, packets, scalers and codec contexts.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace varno {

// Each deleter pairs a library type with its release function, so the unique_ptr aliases below
// free through the right call.
struct FrameRelease
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketRelease
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerRelease
{
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct CodecContextRelease
{
    // avcodec_free_context is given the address of the parameter copy; unique_ptr drops its own
    // pointer after the deleter runs.
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

using FramePtr = std::unique_ptr<AVFrame, FrameRelease>;
using PacketPtr = std::unique_ptr<AVPacket, PacketRelease>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerRelease>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextRelease>;

} // namespace varno
