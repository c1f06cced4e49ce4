/*
 * Decodes a file's video with plain libavformat and libavcodec, independent of the engine under
 * test, and compares pictures. DecodeVideoFile sends every non-empty packet of the best video
 * stream, drains the decoder, and passes each picture through Converted. PlaneRowBytes and
 * PlaneRows bound each plane to the bytes that carry pixels, so SamePixels and PlanePsnr ignore
 * row padding.
 */
#include "decoded_video.h"

#include "video_test_pictures.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace varno::test {

namespace {

// avformat_close_input takes the address of the pointer, so this deleter closes through a local
// copy, which lets unique_ptr use it.
struct InputRelease
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

FramePtr Converted(const AVFrame& picture, AVPixelFormat format)
{
    FramePtr converted(av_frame_alloc());
    // Same format: a new reference to the same buffers, with no pixel copy.
    if (picture.format == format) {
        Check(av_frame_ref(converted.get(), &picture), "reference");
        return converted;
    }
    converted->format = format;
    converted->width = picture.width;
    converted->height = picture.height;
    Check(av_frame_get_buffer(converted.get(), 0), "picture buffer");
    Check(av_frame_copy_props(converted.get(), &picture), "picture properties");
    // Same size in and out, so only the pixel format changes; SWS_POINT takes the nearest samples
    // instead of filtering.
    ScalerPtr scaler(sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                    picture.width, picture.height, format, SWS_POINT, nullptr, nullptr,
                                    nullptr));
    if (!scaler)
        throw std::runtime_error("no conversion to the asked format");
    sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, converted->data,
              converted->linesize);
    return converted;
}

// The bytes of one row of a plane that carry pixels.
int PlaneRowBytes(const AVFrame& picture, int plane)
{
    return av_image_get_linesize(static_cast<AVPixelFormat>(picture.format), picture.width, plane);
}

int PlaneRows(const AVFrame& picture, int plane)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    // Luma and alpha planes have the full height; chroma heights round up, so a 5-row 4:2:0
    // picture has 3 chroma rows.
    return plane == 0 || plane == 3 ? picture.height : AV_CEIL_RSHIFT(picture.height, format->log2_chroma_h);
}

} // namespace

std::vector<FramePtr> DecodeVideoFile(const std::string& path, AVPixelFormat format)
{
    AVFormatContext* opened = nullptr;
    Check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "open " + path);
    std::unique_ptr<AVFormatContext, InputRelease> input(opened);
    Check(avformat_find_stream_info(input.get(), nullptr), "stream info");
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    Check(index, "video stream");
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    CodecContextPtr decoder(avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id)));
    Check(avcodec_parameters_to_context(decoder.get(), parameters), "decoder parameters");
    Check(avcodec_open2(decoder.get(), decoder->codec, nullptr), "open decoder");

    std::vector<FramePtr> pictures;
    FramePtr picture(av_frame_alloc());
    // Takes every picture the decoder has ready; unref lets the same frame be reused, since
    // Converted holds its own reference or copy.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), picture.get()) >= 0) {
            pictures.push_back(Converted(*picture, format));
            av_frame_unref(picture.get());
        }
    };
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && packet->size > 0) {
            Check(avcodec_send_packet(decoder.get(), packet.get()), "send packet");
            receive();
        }
        av_packet_unref(packet.get());
    }
    // A null packet puts the decoder into draining, so the final receive collects the pictures it
    // was still holding back.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return pictures;
}

bool SamePixels(const AVFrame& first, const AVFrame& second)
{
    if (first.width != second.width || first.height != second.height || first.format != second.format)
        return false;
    // Walks the planes up to the first unused one and compares only the pixel bytes of each row,
    // so pictures with different line sizes or padding can still match.
    for (int plane = 0; plane < 4 && first.data[plane] != nullptr; ++plane) {
        const int bytes = PlaneRowBytes(first, plane);
        for (int y = 0; y < PlaneRows(first, plane); ++y) {
            if (std::memcmp(first.data[plane] + y * first.linesize[plane],
                            second.data[plane] + y * second.linesize[plane],
                            static_cast<std::size_t>(bytes)) != 0)
                return false;
        }
    }
    return true;
}

Colour PixelAt(const AVFrame& picture, int x, int y)
{
    // Plane 0 read as three bytes per pixel; pixel (2, 1) starts 6 bytes into row 1.
    const std::uint8_t* pixel = picture.data[0] + y * picture.linesize[0] + 3 * x;
    return {pixel[0], pixel[1], pixel[2]};
}

double PlanePsnr(const AVFrame& first, const AVFrame& second, int plane)
{
    double squares = 0;
    const int bytes = PlaneRowBytes(first, plane);
    const int rows = PlaneRows(first, plane);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < bytes; ++x) {
            const double difference = first.data[plane][y * first.linesize[plane] + x] -
                                      second.data[plane][y * second.linesize[plane] + x];
            squares += difference * difference;
        }
    }
    // With N = bytes × rows samples this is 10 log10(255² N / sum of squares). An MSE of 1 gives
    // about 48.13 dB, and identical planes divide by zero to infinity.
    return 10 * std::log10(255.0 * 255.0 * bytes * rows / squares);
}

} // namespace varno::test
