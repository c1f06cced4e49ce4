/*
 * Converts a file with the libraries alone. It opens the input, picks its best video and best
 * audio stream, and gives each a Route with a decoder, an encoder, an output stream and a
 * FloorVideo or FloorAudio stage. Packets are read in file order and decoded on their stream's
 * route; each decoded frame goes to that route's stage, which encodes it and writes through the
 * shared muxer. After the input ends, each route's decoder is drained and its stage finished, and
 * only then is the trailer written.
 */
#include "floor_conversion.h"

#include "av_check.h"
#include "floor_audio.h"
#include "floor_codecs.h"
#include "floor_video.h"

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::bench {

namespace {

struct InputFile
{
    ~InputFile() { avformat_close_input(&context); }
    AVFormatContext* context = nullptr;
};

struct OutputFile
{
    ~OutputFile()
    {
        if (context != nullptr) {
            avio_closep(&context->pb);
            avformat_free_context(context);
        }
    }
    AVFormatContext* context = nullptr;
};

// One source stream on its way to the output.
struct Route
{
    const AVStream* source = nullptr;
    CodecContextPtr decoder;
    CodecContextPtr encoder;
    std::optional<FloorVideo> video;
    std::optional<FloorAudio> audio;

    // ConvertWithFloor sets exactly one of `video` and `audio` on each route before any frame
    // arrives.
    void Deliver(const AVFrame& frame)
    {
        if (video)
            video->Encode(frame);
        else
            audio->Encode(frame);
    }
};

// A null packet puts the decoder into draining, and the loop then ends at AVERROR_EOF once every
// buffered frame has been delivered. EAGAIN means the decoder needs the next packet.
void Decode(Route& route, const AVPacket* packet, AVFrame* frame)
{
    Check(avcodec_send_packet(route.decoder.get(), packet), "decode");
    while (true) {
        const int result = avcodec_receive_frame(route.decoder.get(), frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        Check(result, "decoded frame");
        route.Deliver(*frame);
        // Each frame is released after its stage has used it, so the same frame object serves the
        // next receive.
        av_frame_unref(frame);
    }
}

} // namespace

void ConvertWithFloor(const std::string& input, const std::string& output, const OutputOptions& record)
{
    InputFile in;
    Check(avformat_open_input(&in.context, input.c_str(), nullptr, nullptr), "open " + input);
    Check(avformat_find_stream_info(in.context, nullptr), "stream information");
    const int videoIndex = av_find_best_stream(in.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(in.context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Both streams are required; a negative index from av_find_best_stream fails here.
    Check(videoIndex, "video stream");
    Check(audioIndex, "audio stream");

    OptionDefaults store;
    FillOptionStore(store, record);
    OutputFile out;
    Check(avformat_alloc_output_context2(&out.context, nullptr, nullptr, output.c_str()), "output format");
    // 0.7 seconds in AV_TIME_BASE units, that is 700000.
    out.context->max_delay = static_cast<int>(0.7 * AV_TIME_BASE);

    // A single packet is shared by both routes' outputs; EncodeAndWrite fills it and hands it to
    // the muxer before the next receive.
    PacketPtr encoded(Require(av_packet_alloc(), "packet"));
    Route routes[2];
    routes[0].source = in.context->streams[videoIndex];
    routes[1].source = in.context->streams[audioIndex];
    for (Route& route : routes) {
        const bool isVideo = route.source->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        route.decoder = OpenDecoder(store, *route.source);
        route.encoder = isVideo ? OpenVideoEncoder(store, record, *route.source, *out.context->oformat)
                                : OpenAudioEncoder(store, record, *route.source, *out.context->oformat);
        AVStream* stream = Require(avformat_new_stream(out.context, nullptr), "output stream");
        Check(avcodec_parameters_from_context(stream->codecpar, route.encoder.get()), "stream parameters");
        // Only a request: avformat_write_header may change the stream's time base, and
        // EncodeAndWrite rescales to whatever it ends up being.
        stream->time_base = route.encoder->time_base;
        stream->sample_aspect_ratio = route.encoder->sample_aspect_ratio;
        const FloorOutput target{route.encoder.get(), stream, out.context, encoded.get()};
        if (isVideo)
            route.video.emplace(target, route.source->codecpar->width, route.source->codecpar->height,
                                route.source->codecpar->format);
        else
            route.audio.emplace(target);
    }

    Check(avio_open(&out.context->pb, output.c_str(), AVIO_FLAG_WRITE), "create " + output);
    AVDictionary* muxerOptions = nullptr;
    // Muxer private options from the store go into the dictionary that avformat_write_header
    // consumes.
    ApplyPrivateOptions(store, out.context->oformat->priv_class, &muxerOptions);
    const int header = avformat_write_header(out.context, &muxerOptions);
    av_dict_free(&muxerOptions);
    Check(header, "write header");

    PacketPtr packet(Require(av_packet_alloc(), "packet"));
    FramePtr frame(Require(av_frame_alloc(), "frame"));
    while (av_read_frame(in.context, packet.get()) >= 0) {
        for (Route& route : routes) {
            if (packet->stream_index == route.source->index)
                Decode(route, packet.get(), frame.get());
        }
        av_packet_unref(packet.get());
    }
    // Decoders are drained only after the whole input has been read, video route first; the muxer
    // still interleaves the packets they produce.
    for (Route& route : routes) {
        Decode(route, nullptr, frame.get());
        if (route.video)
            route.video->Finish();
        else
            route.audio->Finish();
    }
    Check(av_write_trailer(out.context), "write trailer");
}

} // namespace varno::bench
