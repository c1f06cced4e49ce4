/*
 * Writes a small lossless test video with FFmpeg and defines the luma level of each source pixel
 * in that video. The output context, encoder, frame and packet are held by unique_ptrs with
 * FFmpeg's free calls, so a throw from any step releases what was made before it. The order the
 * code keeps is: set up and open the encoder, create the stream from it, open the file, write the
 * header, encode every frame, flush, then write the trailer.
 */
#include "block_pattern_video.h"

#include <cstring>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::test {

namespace {

// FFmpeg reports failure as a negative code; the exception text joins the step's name with
// FFmpeg's description of that code.
void Check(int result, const char* step)
{
    if (result < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, reason, sizeof reason);
        throw std::runtime_error(std::string(step) + ": " + reason);
    }
}

template <typename T>
T* Require(T* pointer, const char* step)
{
    if (pointer == nullptr)
        throw std::runtime_error(std::string(step) + ": no result");
    return pointer;
}

struct OutputClose
{
    void operator()(AVFormatContext* output) const
    {
        // Freeing the context does not close its file, so the file is closed first.
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
};
struct EncoderFree
{
    void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
struct FrameFree
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Every luma pixel takes its block's level. The two chroma planes are half size, rounded up (a
// width of 641 gives 321), and hold the neutral value 128, so the picture is grey.
void FillPattern(AVFrame& picture)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.data[0][y * picture.linesize[0] + x] = static_cast<std::uint8_t>(PatternLevel(x, y));
    }
    for (int plane = 1; plane <= 2; ++plane) {
        for (int y = 0; y < (picture.height + 1) / 2; ++y)
            std::memset(picture.data[plane] + y * picture.linesize[plane], 128, (picture.width + 1) / 2);
    }
}

// Sends `picture` (nullptr: the end) and writes every packet the encoder has ready.
void Encode(AVFormatContext& output, AVCodecContext& encoder, AVStream& stream, const AVFrame* picture,
            AVPacket& packet)
{
    Check(avcodec_send_frame(&encoder, picture), "send picture");
    for (;;) {
        const int result = avcodec_receive_packet(&encoder, &packet);
        // EAGAIN means the encoder wants more input; EOF comes only after the null frame has
        // flushed it.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "encode");
        // Packets carry the encoder's 1/25 time base, which may differ from the time base the
        // muxer set on the stream when the header was written.
        av_packet_rescale_ts(&packet, encoder.time_base, stream.time_base);
        packet.stream_index = stream.index;
        Check(av_interleaved_write_frame(&output, &packet), "write packet");
    }
}

} // namespace

int PatternLevel(int x, int y)
{
    const int column = x / kPatternBlock;
    const int row = y / kPatternBlock;
    // The level rises by 7 steps per column and 3 per row, modulo 12, giving values from 30 to
    // 206. For x 45 and y 85: column 1, row 2, and (7 + 6) % 12 = 1, so the level is 46.
    // Horizontal neighbours differ by 5 or 7 steps and vertical ones by 3 or 9 steps, so the
    // smallest difference is 3 × 16 = 48.
    return 30 + 16 * ((column * 7 + row * 3) % 12);
}

void WriteBlockPatternVideo(const std::string& path, int width, int height, int frames)
{
    AVFormatContext* raw = nullptr;
    Check(avformat_alloc_output_context2(&raw, nullptr, "matroska", path.c_str()), "output format");
    std::unique_ptr<AVFormatContext, OutputClose> output(raw);

    const AVCodec* codec = Require(avcodec_find_encoder(AV_CODEC_ID_FFV1), "FFV1 encoder");
    std::unique_ptr<AVCodecContext, EncoderFree> encoder(Require(avcodec_alloc_context3(codec), "encoder"));
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, 25};
    encoder->framerate = {25, 1};
    // The format asks for codec headers in the container, so the encoder must put them in its
    // extradata.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(encoder.get(), codec, nullptr), "open encoder");
    AVStream* stream = Require(avformat_new_stream(output.get(), nullptr), "new stream");
    // The encoder must be open before this, so that its parameters and extradata are complete when
    // they are copied to the stream.
    Check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "stream parameters");
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;

    // The file must be open before the header is written, because writing the header writes to it.
    Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "create file");
    Check(avformat_write_header(output.get(), nullptr), "write header");
    std::unique_ptr<AVFrame, FrameFree> picture(Require(av_frame_alloc(), "picture"));
    picture->format = encoder->pix_fmt;
    picture->width = width;
    picture->height = height;
    Check(av_frame_get_buffer(picture.get(), 0), "picture buffer");
    // Every frame shows the same picture; only the pts changes, one tick of 1/25 s per frame.
    FillPattern(*picture);
    std::unique_ptr<AVPacket, PacketFree> packet(Require(av_packet_alloc(), "packet"));
    for (int index = 0; index < frames; ++index) {
        picture->pts = index;
        Encode(*output, *encoder, *stream, picture.get(), *packet);
    }
    // A null frame drains the packets the encoder still holds; the trailer needs all of them
    // written first.
    Encode(*output, *encoder, *stream, nullptr, *packet);
    Check(av_write_trailer(output.get()), "write trailer");
}

} // namespace varno::test
