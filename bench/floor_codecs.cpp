/*
 * Builds the floor's decoders and encoders from an option store filled from an OutputOptions
 * record. FillOptionStore must run first: it allocates the store, applies the record's built-in
 * preset line by line, then the audio and video bit rates. The Open functions read per-media-type
 * defaults and private options from that store. Each allocates a codec context, applies the
 * store's options, fills in fields derived from the source stream and the record, and opens the
 * context. Encoders open through OpenEncoder, which takes ownership of the raw context first.
 */
#include "floor_codecs.h"

#include "av_check.h"
#include "engine/options/builtin_presets.h"

#include <cstdlib>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libswscale/swscale.h>
}

namespace varno::bench {

namespace {

// An option the store rejects aborts the run, naming the option and its value.
void Set(OptionDefaults& store, const std::string& name, const std::string& value)
{
    if (!SetDefaultOption(store, name, value))
        throw std::runtime_error("option store refused " + name + "=" + value);
}

void ApplyPreset(OptionDefaults& store, const std::string& name)
{
    const OptionsPreset* preset = FindBuiltinPreset(name);
    if (preset == nullptr)
        throw std::runtime_error("the floor knows built-in presets only, not " + name);
    // Preset text has one name=value per line. Lines without '=' are skipped, and the value keeps
    // everything after the first '=', so "x=a=b" sets x to "a=b".
    std::istringstream lines(preset->Text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            Set(store, line.substr(0, equals), line.substr(equals + 1));
    }
}

// Walks a terminator-ended list of the kind libavcodec publishes; a null list offers nothing.
template <typename T>
bool Offers(const T* list, T value, T end)
{
    for (; list != nullptr && *list != end; ++list) {
        if (*list == value)
            return true;
    }
    return false;
}

CodecContextPtr OpenEncoder(OptionDefaults& store, AVCodecContext* encoder)
{
    // Ownership is taken before anything can throw, so the context is freed if applying options or
    // opening fails.
    CodecContextPtr owned(encoder);
    AVDictionary* options = nullptr;
    ApplyPrivateOptions(store, encoder->codec->priv_class, &options);
    encoder->thread_count = 0; // the library's automatic count, as the engine asks for
    const int opened = avcodec_open2(encoder, encoder->codec, &options);
    // The dictionary is freed whether or not opening succeeded; avcodec_open2 leaves in it only
    // the options it did not use.
    av_dict_free(&options);
    Check(opened, std::string("open encoder ") + encoder->codec->name);
    return owned;
}

const AVCodec& EncoderNamed(const std::string& name)
{
    return *Require(avcodec_find_encoder_by_name(name.c_str()), "encoder " + name);
}

} // namespace

void FillOptionStore(OptionDefaults& store, const OutputOptions& record)
{
    // SWS_BICUBIC is given to the store as its scaler flags, the same bicubic that FloorVideo's
    // scaler uses.
    if (!AllocOptionDefaults(store, SWS_BICUBIC))
        throw std::runtime_error("option store");
    if (!record.VideoPreset.empty())
        ApplyPreset(store, record.VideoPreset);
    if (record.AudioBitrate > 0)
        Set(store, "ab", std::to_string(record.AudioBitrate));
    if (record.VideoBitrate > 0)
        Set(store, "vb", std::to_string(record.VideoBitrate));
}

CodecContextPtr OpenDecoder(const OptionDefaults& store, const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    const AVCodec* codec = Require(avcodec_find_decoder(parameters.codec_id), "decoder");
    CodecContextPtr decoder(Require(avcodec_alloc_context3(codec), "decoder context"));
    Check(avcodec_parameters_to_context(decoder.get(), &parameters), "decoder parameters");
    decoder->pkt_timebase = stream.time_base;
    // Codec options are indexed by media type. Decoding options get the video flag for video and
    // the audio flag for any other type.
    const int type = parameters.codec_type;
    const int flags = AV_OPT_FLAG_DECODING_PARAM |
                      (type == AVMEDIA_TYPE_VIDEO ? AV_OPT_FLAG_VIDEO_PARAM : AV_OPT_FLAG_AUDIO_PARAM);
    ApplyOptions(store, decoder.get(), store.CodecOptions[type].get(), flags);
    decoder->thread_count = 0;
    Check(avcodec_open2(decoder.get(), codec, nullptr), "open decoder");
    return decoder;
}

CodecContextPtr OpenVideoEncoder(OptionDefaults& store, const OutputOptions& record, const AVStream& source,
                                 const AVOutputFormat& format)
{
    const AVCodec& codec = EncoderNamed(record.VideoCodec);
    AVCodecContext* encoder = Require(avcodec_alloc_context3(&codec), "video encoder context");
    AVCodecContext* defaults = store.CodecOptions[AVMEDIA_TYPE_VIDEO].get();
    // The global-header flag is set on the context and also on the store's video defaults that
    // ApplyOptions is given next.
    if ((format.flags & AVFMT_GLOBALHEADER) != 0) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        defaults->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    ApplyOptions(store, encoder, defaults, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);

    const AVCodecParameters& picture = *source.codecpar;
    AVRational rate = source.r_frame_rate;
    // A codec with a fixed rate list gets the nearest listed rate; for example, a 24000/1001
    // source on a codec listing only 24 and 25 gets 24.
    if (codec.supported_framerates != nullptr)
        rate = codec.supported_framerates[av_find_nearest_q_idx(rate, codec.supported_framerates)];
    // One tick per frame, so FloorVideo can number pictures by frame count.
    encoder->time_base = av_inv_q(rate);
    encoder->framerate = rate;
    encoder->width = picture.width;
    encoder->height = picture.height;
    // A FrameSize such as "640x360" replaces the source size.
    if (!record.FrameSize.empty())
        Check(av_parse_video_size(&encoder->width, &encoder->height, record.FrameSize.c_str()), "frame size");
    // The source's display aspect, kept at the new size.
    const AVRational sourceAspect =
        source.sample_aspect_ratio.num ? source.sample_aspect_ratio : picture.sample_aspect_ratio;
    // Display aspect is SAR × width / height, with an unset SAR counted as square; the new SAR
    // keeps that aspect at the new size. Example: a 720x576 source with SAR 16/15 displays at 4/3,
    // and at 640x360 the SAR becomes 4/3 × 360/640 = 3/4.
    const double display = (sourceAspect.num ? av_q2d(sourceAspect) : 1.0) * picture.width / picture.height;
    encoder->sample_aspect_ratio = av_d2q(display * encoder->height / encoder->width, 255);
    const auto sourceFormat = static_cast<AVPixelFormat>(picture.format);
    // The source's pixel format is kept when the codec lists it or lists nothing; otherwise the
    // codec's first listed format is used, and FloorVideo's scaler converts to it.
    encoder->pix_fmt = codec.pix_fmts == nullptr || Offers(codec.pix_fmts, sourceFormat, AV_PIX_FMT_NONE)
                           ? sourceFormat
                           : codec.pix_fmts[0];
    // When no occupancy is set, it becomes three quarters of the buffer size: a 2000000-bit buffer
    // starts at 1500000, and a zero buffer size leaves it zero.
    if (encoder->rc_initial_buffer_occupancy == 0)
        encoder->rc_initial_buffer_occupancy = encoder->rc_buffer_size * 3 / 4;
    encoder->intra_dc_precision = 0;
    encoder->bits_per_raw_sample = 0;
    return OpenEncoder(store, encoder);
}

CodecContextPtr OpenAudioEncoder(OptionDefaults& store, const OutputOptions& record, const AVStream& source,
                                 const AVOutputFormat& format)
{
    const AVCodec& codec = EncoderNamed(record.AudioCodec);
    AVCodecContext* encoder = Require(avcodec_alloc_context3(&codec), "audio encoder context");
    ApplyOptions(store, encoder, store.CodecOptions[AVMEDIA_TYPE_AUDIO].get(),
                 AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
    if ((format.flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    const AVCodecParameters& sound = *source.codecpar;
    // A source layout in native order is copied; any other order becomes the default layout for
    // the same channel count.
    av_channel_layout_uninit(&encoder->ch_layout);
    if (sound.ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        Check(av_channel_layout_copy(&encoder->ch_layout, &sound.ch_layout), "channel layout");
    else
        av_channel_layout_default(&encoder->ch_layout, sound.ch_layout.nb_channels);
    const auto sourceFormat = static_cast<AVSampleFormat>(sound.format);
    encoder->sample_fmt =
        codec.sample_fmts == nullptr || Offers(codec.sample_fmts, sourceFormat, AV_SAMPLE_FMT_NONE)
            ? sourceFormat
            : codec.sample_fmts[0];
    // The record's rate is used when positive, otherwise the source's rate, then it is snapped to
    // the nearest listed rate, with ties keeping the earlier listed one. Example: 22050 against a
    // list of 44100 and 48000 gives 44100.
    encoder->sample_rate = record.AudioSampleRate > 0 ? record.AudioSampleRate : sound.sample_rate;
    if (codec.supported_samplerates != nullptr) {
        int best = codec.supported_samplerates[0];
        for (const int* rate = codec.supported_samplerates; *rate != 0; ++rate) {
            if (std::abs(*rate - encoder->sample_rate) < std::abs(best - encoder->sample_rate))
                best = *rate;
        }
        encoder->sample_rate = best;
    }
    // A time base of one tick per sample, so FloorAudio's pts is a sample count.
    encoder->time_base = {1, encoder->sample_rate};
    return OpenEncoder(store, encoder);
}

} // namespace varno::bench
