/*
 * Helpers that build the inputs for the video path tests and read back what those tests produce.
 * They provide an encoder opened from a recipe, an AVI output context that is never opened,
 * gradient pictures drawn in YUV420P and converted to the requested format, and a log that keeps
 * the packets a path writes. They also decode those packets and measure luma on the results. The
 * writer taken from PacketLog captures the log itself, so the log must outlive every writer.
 * DecodePackets takes the logged packets together with the encoder context that made them and
 * returns pictures in the order the decoder outputs them.
 */
#include "video_test_pictures.h"

#include <cstdlib>
#include <stdexcept>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace varno::test {

namespace {
bool InBand(int x, int y, int width, int height, const CropBands& bands)
{
    // A pixel is dark when it lies in any of the four bands. With height 144 and Bottom 8, rows
    // 136 to 143 are dark.
    return y < bands.Top || y >= height - bands.Bottom || x < bands.Left || x >= width - bands.Right;
}

FramePtr BlankPicture(int width, int height, AVPixelFormat format)
{
    FramePtr picture(av_frame_alloc());
    picture->format = format;
    picture->width = width;
    picture->height = height;
    // Alignment 0 lets the library choose the row padding, so linesize may exceed the width; every
    // access here therefore steps through rows by linesize.
    Check(av_frame_get_buffer(picture.get(), 0), "picture buffer");
    return picture;
}
} // namespace

CodecContextPtr OpenVideoEncoder(const EncoderRecipe& recipe)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(recipe.Codec.c_str());
    if (codec == nullptr)
        throw std::runtime_error("no encoder " + recipe.Codec);
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    encoder->width = recipe.Width;
    encoder->height = recipe.Height;
    encoder->pix_fmt = recipe.Format;
    encoder->time_base = av_inv_q(recipe.Rate);
    encoder->framerate = recipe.Rate;
    encoder->max_b_frames = recipe.BFrames;
    encoder->flags |= recipe.Flags;
    encoder->global_quality = recipe.GlobalQuality;
    encoder->bit_rate = 400000;
    encoder->thread_count = 0; // automatic, as the engine opens them
    Check(avcodec_open2(encoder.get(), codec, nullptr), "open " + recipe.Codec);
    return encoder;
}

OutputStream::OutputStream(AVRational timeBase)
{
    Check(avformat_alloc_output_context2(&context_, nullptr, "avi", nullptr), "output context");
    // The first stream is left unconfigured, so stream_ is the stream at index 1.
    avformat_new_stream(context_, nullptr);
    stream_ = avformat_new_stream(context_, nullptr);
    stream_->time_base = timeBase;
}

OutputStream::~OutputStream()
{
    // Freeing the context also frees its streams, so the pointer returned by Stream() is invalid
    // afterwards.
    avformat_free_context(context_);
}

FramePtr GradientPicture(int width, int height, AVPixelFormat format, int index, const CropBands& darkBands)
{
    FramePtr picture = BlankPicture(width, height, AV_PIX_FMT_YUV420P);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Luma is 100 + (x + y + 4 * index) % 100, so each picture shifts the diagonal
            // gradient by four steps. At x 10, y 5 and index 2 the value is 123.
            picture->data[0][y * picture->linesize[0] + x] = static_cast<std::uint8_t>(
                InBand(x, y, width, height, darkBands) ? kDarkLuma
                                                       : kLightLumaMin + (x + y + 4 * index) % 100);
        }
    }
    for (int plane = 1; plane < 3; ++plane) {
        // The chroma planes are half size rounded up (88 samples for width 175) and are filled
        // with 128.
        for (int y = 0; y < (height + 1) / 2; ++y) {
            for (int x = 0; x < (width + 1) / 2; ++x)
                picture->data[plane][y * picture->linesize[plane] + x] = 128;
        }
    }
    if (format == AV_PIX_FMT_YUV420P)
        return picture;
    FramePtr converted = BlankPicture(width, height, format);
    // Point sampling at the same size copies samples without blending neighbours. A null scaler
    // means this pair of formats cannot be converted.
    ScalerPtr scaler(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, format, SWS_POINT,
                                    nullptr, nullptr, nullptr));
    if (!scaler)
        throw std::runtime_error("no conversion to the test format");
    sws_scale(scaler.get(), picture->data, picture->linesize, 0, height, converted->data,
              converted->linesize);
    return converted;
}

PacketWriter PacketLog::Writer()
{
    return [this](AVPacket& packet) {
        PacketPtr kept(av_packet_alloc());
        // Moving the reference leaves the caller's packet blank and keeps its data alive in the
        // log.
        av_packet_move_ref(kept.get(), &packet);
        packets_.push_back(std::move(kept));
    };
}

std::vector<FramePtr> DecodePackets(const AVCodecContext& encoder, const std::vector<PacketPtr>& packets)
{
    const AVCodec* decoder = avcodec_find_decoder(encoder.codec_id);
    CodecContextPtr context(avcodec_alloc_context3(decoder));
    context->width = encoder.width;
    context->height = encoder.height;
    context->pix_fmt = encoder.pix_fmt;
    Check(avcodec_open2(context.get(), decoder, nullptr), "open decoder");
    std::vector<FramePtr> pictures;
    auto receive = [&] {
        while (true) {
            FramePtr picture(av_frame_alloc());
            const int result = avcodec_receive_frame(context.get(), picture.get());
            // EAGAIN means the decoder wants more input and EOF means it is fully drained; either
            // one ends this round of receiving.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            Check(result, "decode");
            pictures.push_back(std::move(picture));
        }
    };
    for (const PacketPtr& packet : packets) {
        Check(avcodec_send_packet(context.get(), packet.get()), "send packet");
        receive();
    }
    // A null packet starts draining, so the pictures the decoder is still holding back come out in
    // the last receive.
    Check(avcodec_send_packet(context.get(), nullptr), "drain decoder");
    receive();
    return pictures;
}

double RowLuma(const AVFrame& picture, int row)
{
    double sum = 0;
    for (int x = 0; x < picture.width; ++x)
        sum += picture.data[0][row * picture.linesize[0] + x];
    // Returns the mean of one row's Y samples; a row of 176 samples all at 16 gives 16.0.
    return sum / picture.width;
}

double ColumnLuma(const AVFrame& picture, int column)
{
    double sum = 0;
    for (int y = 0; y < picture.height; ++y)
        sum += picture.data[0][y * picture.linesize[0] + column];
    return sum / picture.height;
}

double MeanLumaDifference(const AVFrame& first, const AVFrame& second)
{
    double sum = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x)
            sum += std::abs(first.data[0][y * first.linesize[0] + x] -
                            second.data[0][y * second.linesize[0] + x]);
    }
    return sum / (first.width * first.height);
}

} // namespace varno::test
