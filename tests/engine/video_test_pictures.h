// What the video path tests feed and inspect: opened encoders, an output stream, moving test pictures
// with dark edge bands, the packets a path writes, and the pictures they decode to.
#pragma once

#include "engine/transcode/transcode_types.h"
#include "engine/video/picture_crop.h"
#include "fixtures/av_steps.h"
#include "media/av_handles.h"

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace varno::test {

struct EncoderRecipe
{
    std::string Codec = "mpeg4";
    int Width = 176;
    int Height = 144;
    AVPixelFormat Format = AV_PIX_FMT_YUV420P;
    AVRational Rate{25, 1};
    int BFrames = 0;
    int Flags = 0;         // AV_CODEC_FLAG_...
    int GlobalQuality = 0; // lambda units
};

CodecContextPtr OpenVideoEncoder(const EncoderRecipe& recipe);

// An output file's context (never opened) with two video streams; tests write to the second.
class OutputStream
{
public:
    explicit OutputStream(AVRational timeBase = {1, 90000});
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    AVStream* Stream() const { return stream_; }

private:
    AVFormatContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
};

constexpr int kDarkLuma = 16;
constexpr int kLightLumaMin = 100; // the moving gradient stays between 100 and 199

// Picture number `index` of a moving gradient, with flat dark bands of the given widths at its edges.
FramePtr GradientPicture(int width, int height, AVPixelFormat format, int index,
                         const CropBands& darkBands = {});

// Collects what a path writes, as the muxer would take it.
class PacketLog
{
public:
    PacketWriter Writer();
    const std::vector<PacketPtr>& Packets() const { return packets_; }

private:
    std::vector<PacketPtr> packets_;
};

// Decodes the packets with the decoder of the encoder's codec, told the encoder's size and format.
std::vector<FramePtr> DecodePackets(const AVCodecContext& encoder, const std::vector<PacketPtr>& packets);

// The average luma of a row or a column of a decoded picture.
double RowLuma(const AVFrame& picture, int row);
double ColumnLuma(const AVFrame& picture, int column);
// The average absolute luma difference of two pictures of one size.
double MeanLumaDifference(const AVFrame& first, const AVFrame& second);

} // namespace varno::test
