// Output streams: each takes the pending settings of its media type, which are then consumed.
#include "engine/transcode/codec_lookup.h"
#include "engine/transcode/encoder_frame_rate.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"
#include "media/option_store.h"

#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dv_profile.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {
// Reads the strictness of the stored default options for this media type, or 0 when no defaults
// are stored, so the encoder lookup judges experimental codecs by the user's setting.
int Strictness(const OptionDefaults& store, AVMediaType type)
{
    const AVCodecContext* defaults = store.CodecOptions[type].get();
    return defaults ? defaults->strict_std_compliance : 0;
}

// Turns a display aspect ratio into a sample (pixel) aspect ratio as aspect × height / width; with
// an unknown size it assumes a 4:3 frame. Example: 16/9 at 720x576 gives 1.7778 × 576 / 720 =
// 1.4222, which av_d2q with a bound of 255 turns into 64/45; 4/3 with no size gives 1/1.
AVRational AspectAsSampleRatio(double aspect, int width, int height)
{
    const double ratio = width * height != 0 ? aspect * height / width : aspect * 3 / 4;
    return av_d2q(ratio, 255);
}

// start,end,q triples separated by "/".
void ApplyRateOverrides(AVCodecContext& encoder, const std::string& text)
{
    // The entries are gathered first so that the encoder's array is allocated once, at its final
    // size.
    std::vector<RcOverride> overrides;
    std::size_t position = 0;
    // Each pass reads one triple and moves past its slash, so a trailing slash, as in "0,100,2/",
    // ends the loop without an empty triple.
    while (position < text.size()) {
        const std::size_t end = text.find('/', position);
        const std::string triple =
            text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        int start = 0;
        int stop = 0;
        int q = 0;
        // Fewer than two numbers fail the whole option, and an empty segment between two slashes
        // fails as well; a missing q stays 0.
        if (std::sscanf(triple.c_str(), "%d,%d,%d", &start, &stop, &q) < 2)
            throw FFmpegException("error parsing rc_override");
        RcOverride entry{};
        entry.start_frame = start;
        entry.end_frame = stop;
        // A positive q fixes the quantizer for the range. Zero or negative q is taken as a
        // percentage of quality instead: "0,100,-50" gives frames 0 to 100 a quality factor of
        // 0.5, and an omitted q gives 0.
        if (q > 0) {
            entry.qscale = q;
            entry.quality_factor = 1.0f;
        } else {
            entry.qscale = 0;
            entry.quality_factor = -q / 100.0f;
        }
        overrides.push_back(entry);
        if (end == std::string::npos)
            break;
        position = end + 1;
    }
    // av_malloc_array checks the count times the entry size for overflow and returns null on
    // failure.
    encoder.rc_override = static_cast<RcOverride*>(av_malloc_array(overrides.size(), sizeof(RcOverride)));
    if (!encoder.rc_override)
        throw FFmpegException("error parsing rc_override");
    std::copy(overrides.begin(), overrides.end(), encoder.rc_override);
    // The count is set only once the array is filled, so the encoder never sees a count that is
    // larger than its filled entries.
    encoder.rc_override_count = static_cast<int>(overrides.size());
}

// Copies the matrix into memory from the library's allocator, sized for 64 entries (an 8x8
// matrix); it returns null when the allocation fails, and the encoder's matrix then stays unset.
std::uint16_t* CopyMatrix(const QuantMatrix& matrix)
{
    auto* copy = static_cast<std::uint16_t*>(av_malloc(sizeof(std::uint16_t) * 64));
    if (copy)
        std::copy(matrix.begin(), matrix.end(), copy);
    return copy;
}

// Walks the codec's pixel format list up to its AV_PIX_FMT_NONE terminator; a codec without a list
// lists nothing.
bool Lists(const AVCodec& codec, AVPixelFormat wanted)
{
    for (const AVPixelFormat* format = codec.pix_fmts; format && *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted)
            return true;
    }
    return false;
}

// The full-range form of a limited-range YUV format, which motion JPEG expects by default.
AVPixelFormat FullRange(AVPixelFormat format)
{
    // Any other format comes back unchanged, so the full-range test in ChoosePixelFormat then just
    // tests the format itself.
    switch (format) {
    case AV_PIX_FMT_YUV420P:
        return AV_PIX_FMT_YUVJ420P;
    case AV_PIX_FMT_YUV422P:
        return AV_PIX_FMT_YUVJ422P;
    case AV_PIX_FMT_YUV444P:
        return AV_PIX_FMT_YUVJ444P;
    default:
        return format;
    }
}

// The checks run in order: the motion JPEG full-range swap, then a DV profile match, then keeping
// a listed format, else the codec's first listed format. A codec without a list keeps the
// requested format.
void ChoosePixelFormat(AVCodecContext& encoder, const AVCodec& codec)
{
    if (!codec.pix_fmts)
        return;
    // At the default strictness of 0, which is above FF_COMPLIANCE_UNOFFICIAL, a request for
    // yuv420p becomes yuvj420p when the codec lists it.
    if (codec.id == AV_CODEC_ID_MJPEG && encoder.strict_std_compliance > FF_COMPLIANCE_UNOFFICIAL &&
        Lists(codec, FullRange(encoder.pix_fmt))) {
        // This encoder lists limited-range YUV but refuses it at the default strictness.
        encoder.pix_fmt = FullRange(encoder.pix_fmt);
        return;
    }
    // The frame rate here is the inverse of the time base: 1001/30000 gives 30000/1001.
    if (codec.id == AV_CODEC_ID_DVVIDEO) {
        // A DV picture format belongs to its size and rate: NTSC frames need 4:1:1, PAL ones 4:2:0.
        const AVRational rate = av_inv_q(encoder.time_base);
        // When no DV profile fits the requested size, format and rate, the codec's formats are
        // tried in order and the first fitting one is taken; when none fits, the generic checks
        // below decide.
        if (!av_dv_codec_profile2(encoder.width, encoder.height, encoder.pix_fmt, rate)) {
            for (const AVPixelFormat* format = codec.pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
                if (av_dv_codec_profile2(encoder.width, encoder.height, *format, rate)) {
                    encoder.pix_fmt = *format;
                    return;
                }
            }
        }
    }
    // A listed format is kept as requested.
    if (Lists(codec, encoder.pix_fmt))
        return;
    // At unofficial strictness or lower, motion JPEG keeps limited-range 4:2:0 and 4:2:2 although
    // it does not list them.
    const bool keptByMotionJpeg =
        codec.id == AV_CODEC_ID_MJPEG && encoder.strict_std_compliance <= -1 &&
        (encoder.pix_fmt == AV_PIX_FMT_YUV420P || encoder.pix_fmt == AV_PIX_FMT_YUV422P);
    if (!keptByMotionJpeg)
        encoder.pix_fmt = codec.pix_fmts[0];
}

// Keeps the requested sample format when the codec lists it, else takes the first listed one; a
// codec without a list keeps the request.
void ChooseSampleFormat(AVCodecContext& encoder, const AVCodec& codec)
{
    if (!codec.sample_fmts)
        return;
    for (const AVSampleFormat* format = codec.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == encoder.sample_fmt)
            return;
    }
    encoder.sample_fmt = codec.sample_fmts[0];
}
} // namespace

// A failed codec lookup throws before any stream exists. After that, the stream is created, its
// OutputEntry is recorded with the pending bitstream filters of its kind, and an encoder context
// is allocated. The returned reference points into outputEntries_ and stays valid only until that
// vector next grows.
OutputEntry& Transcoder::NewStream(int outputIndex, int mediaType,
                                   const std::optional<std::string>& codecName, bool copy, bool guessEncoder)
{
    EngineSettings& settings = Settings();
    const auto type = static_cast<AVMediaType>(mediaType);
    // Without a name the lookup is empty: a null codec and no error.
    const CodecLookup lookup =
        codecName ? FindCodecByName(*codecName, type, true, Strictness(OptionStore(), type)) : CodecLookup{};
    if (!lookup.Error.empty())
        throw FFmpegException(lookup.Error);
    AVFormatContext* context = outputs_.at(static_cast<std::size_t>(outputIndex)).Context.get();
    const int streamCount = static_cast<int>(context->nb_streams);
    // The count is tested before creating the stream because it indexes StreamIdMap just below.
    if (streamCount >= kMaxStreams)
        throw FFmpegException("Could not alloc stream");
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream)
        throw FFmpegException("Could not alloc stream");
    stream->id = settings.StreamIdMap[static_cast<std::size_t>(streamCount)];
    stream->codecpar->codec_type = static_cast<AVMediaType>(mediaType);

    OutputEntry entry;
    entry.FileIndex = outputIndex;
    entry.Index = streamCount;
    entry.Stream = stream;
    const MediaKind kind = mediaType == AVMEDIA_TYPE_VIDEO   ? MediaKind::Video
                           : mediaType == AVMEDIA_TYPE_AUDIO ? MediaKind::Audio
                                                             : MediaKind::Subtitle;
    // The filters are moved, then cleared, so the next stream of this kind starts from a list that
    // is surely empty.
    entry.FilterNames = std::move(settings.BitstreamFilters[kind]);
    settings.BitstreamFilters[kind].clear();
    outputEntries_.push_back(std::move(entry));
    // The output keeps the index into outputEntries_, not a pointer, because the vector may
    // reallocate as it grows.
    outputs_[static_cast<std::size_t>(outputIndex)].Entries.push_back(
        static_cast<int>(outputEntries_.size()) - 1);

    // Without a name the container's usual encoder for the media type is taken.
    OutputEntry& created = outputEntries_.back();
    const AVCodec* codec = lookup.Codec;
    // A guess is made only when encoding without a named codec; when the container's usual codec
    // has no encoder, the codec stays null.
    if (!copy && !codec && guessEncoder)
        codec = avcodec_find_encoder(av_guess_codec(context->oformat, nullptr, context->url, nullptr, type));
    // A copied stream has no codec; its context is allocated with generic defaults.
    created.Codec = copy ? nullptr : codec;
    created.Copy = copy;
    created.Encoder.reset(avcodec_alloc_context3(created.Codec));
    if (!created.Encoder)
        throw FFmpegException("Could not alloc stream");
    // The generic context needs the media type set by hand.
    created.Encoder->codec_type = type;
    return created;
}

void Transcoder::NewVideoStream(int outputIndex)
{
    EngineSettings& settings = Settings();
    const AVFormatContext* context = outputs_.at(static_cast<std::size_t>(outputIndex)).Context.get();
    // The pending copy flag is read before it is reset at the end of this method.
    const bool copy = settings.VideoStreamCopy;
    OutputEntry& entry = NewStream(outputIndex, AVMEDIA_TYPE_VIDEO, settings.VideoCodecName, copy, true);
    const AVCodec* codec = entry.Codec;
    AVCodecContext& encoder = *entry.Encoder;
    // The tag is set again after the stored options are applied, because they may change it.
    encoder.codec_tag = settings.VideoCodecTag;
    // Bit 1 forces a global header, and bit 2 a local one; only the value 0 defers to the
    // container. Example: 2 gives a local header and no global one, even for a container that
    // wants global headers.
    const bool wantsGlobalHeader =
        (settings.VideoGlobalHeader & 1) ||
        (settings.VideoGlobalHeader == 0 && (context->oformat->flags & AVFMT_GLOBALHEADER));
    AVCodecContext* defaults = OptionStore().CodecOptions[AVMEDIA_TYPE_VIDEO].get();
    if (wantsGlobalHeader) {
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The stored defaults get the flag too, so that it survives when they are applied below;
        // it stays set in the store for later video streams.
        defaults->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (settings.VideoGlobalHeader & 2) {
        encoder.flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        defaults->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
    }

    const AVRational aspect =
        AspectAsSampleRatio(settings.FrameAspectRatio, settings.FrameWidth, settings.FrameHeight);
    // A copied stream takes only the aspect ratio; all other encoder settings are left alone.
    if (copy) {
        entry.Stream->sample_aspect_ratio = aspect;
        encoder.sample_aspect_ratio = aspect;
    } else {
        if (codec)
            encoder.codec_id = codec->id;
        ApplyOptions(OptionStore(), &encoder, defaults, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
        encoder.codec_tag = settings.VideoCodecTag;
        // The encoder's time base is the inverse of this rate: 25/1 gives 1/25, and the stream
        // takes the same time base.
        const AVRational rate =
            EncoderFrameRate(codec, context->oformat,
                             AVRational{settings.FrameRate.Num, settings.FrameRate.Den}, settings.ForceFps);
        encoder.time_base = av_inv_q(rate);
        encoder.framerate = rate;
        entry.Stream->time_base = encoder.time_base;
        encoder.width = settings.FrameWidth;
        encoder.height = settings.FrameHeight;
        entry.Stream->sample_aspect_ratio = aspect;
        encoder.sample_aspect_ratio = aspect;
        encoder.pix_fmt = static_cast<AVPixelFormat>(settings.FramePixFmt);
        if (codec)
            ChoosePixelFormat(encoder, *codec);
        // A group of pictures of size 0 makes every picture a key picture.
        if (settings.IntraOnly)
            encoder.gop_size = 0;
        // The quantizer becomes a lambda: q 2 gives global_quality 2 × 118 = 236. Same quality
        // with q 0 sets the flag with global_quality 0.
        if (settings.VideoQScale > 0 || settings.SameQuality) {
            encoder.flags |= AV_CODEC_FLAG_QSCALE;
            encoder.global_quality = static_cast<int>(FF_QP2LAMBDA * settings.VideoQScale);
        }
        if (settings.IntraMatrix)
            encoder.intra_matrix = CopyMatrix(*settings.IntraMatrix);
        if (settings.InterMatrix)
            encoder.inter_matrix = CopyMatrix(*settings.InterMatrix);
        if (settings.RcOverride)
            ApplyRateOverrides(encoder, *settings.RcOverride);
        // An unset initial occupancy becomes three quarters of the buffer: 1,835,008 bits give
        // 1,376,256.
        if (encoder.rc_initial_buffer_occupancy == 0)
            encoder.rc_initial_buffer_occupancy = encoder.rc_buffer_size * 3 / 4;
        // The encoder takes the precision as an offset from 8 bits: 9 gives 1.
        encoder.intra_dc_precision = settings.IntraDcPrecision - 8;
        if (settings.DoPsnr)
            encoder.flags |= AV_CODEC_FLAG_PSNR;
        if (settings.DoPass == 1)
            encoder.flags |= AV_CODEC_FLAG_PASS1;
        else if (settings.DoPass == 2)
            encoder.flags |= AV_CODEC_FLAG_PASS2;
    }
    // The language goes to this stream only and is then cleared, so a later stream needs its own.
    if (!settings.VideoLanguage.empty()) {
        av_dict_set(&entry.Stream->metadata, "language", settings.VideoLanguage.c_str(), 0);
        settings.VideoLanguage.clear();
    }
    // The pending video settings are reset so the next stream or output starts from defaults,
    // enabled and without a codec name.
    settings.VideoDisable = false;
    settings.VideoCodecName.reset();
    settings.VideoStreamCopy = false;
    settings.FramePixFmt = -1;
}

void Transcoder::NewAudioStream(int outputIndex)
{
    EngineSettings& settings = Settings();
    const AVFormatContext* context = outputs_.at(static_cast<std::size_t>(outputIndex)).Context.get();
    const bool copy = settings.AudioStreamCopy;
    OutputEntry& entry = NewStream(outputIndex, AVMEDIA_TYPE_AUDIO, settings.AudioCodecName, copy, true);
    const AVCodec* codec = entry.Codec;
    AVCodecContext& encoder = *entry.Encoder;
    // The container's need for a global header is set before the stored options too, so copied
    // streams also carry the flag.
    if (context->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (copy) {
        // A copied stream takes only its channel layout and sample rate.
        av_channel_layout_default(&encoder.ch_layout, settings.AudioChannels);
        encoder.sample_rate = settings.AudioSampleRate;
    } else {
        if (codec)
            encoder.codec_id = codec->id;
        ApplyOptions(OptionStore(), &encoder, OptionStore().CodecOptions[AVMEDIA_TYPE_AUDIO].get(),
                     AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
        // Stored "flags" (a preset's) replace the whole field; the container's need stays.
        if (context->oformat->flags & AVFMT_GLOBALHEADER)
            encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Only values above -99999 turn on fixed-quality mode.
        if (settings.AudioQScale > -99999) {
            encoder.flags |= AV_CODEC_FLAG_QSCALE;
            encoder.global_quality = static_cast<int>(FF_QP2LAMBDA * settings.AudioQScale);
        }
        // Any layout left by the stored options is released before a new one is written into the
        // field.
        av_channel_layout_uninit(&encoder.ch_layout);
        AVChannelLayout stored{};
        av_channel_layout_from_mask(&stored, static_cast<std::uint64_t>(settings.ChannelLayout));
        // The input's layout mask is used only when it is set and its channel count agrees;
        // otherwise the default layout for the count is taken. Example: a stereo mask with 6
        // channels gives the default 5.1 layout.
        if (settings.ChannelLayout != 0 && stored.nb_channels == settings.AudioChannels)
            av_channel_layout_copy(&encoder.ch_layout, &stored);
        else
            av_channel_layout_default(&encoder.ch_layout, settings.AudioChannels);
        // The temporary layout is released on both branches.
        av_channel_layout_uninit(&stored);
        encoder.sample_fmt = static_cast<AVSampleFormat>(settings.AudioSampleFmt);
        encoder.sample_rate = settings.AudioSampleRate;
        if (codec) {
            ChooseSampleFormat(encoder, *codec);
            // The closest supported rate wins, and ties keep the earlier one; the list ends at 0.
            // Example: 44100 requested against 48000 and 32000 gives 48000 (3900 away against
            // 12100), with a warning.
            if (codec->supported_samplerates) {
                int best = codec->supported_samplerates[0];
                for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
                    if (std::abs(*rate - encoder.sample_rate) < std::abs(best - encoder.sample_rate))
                        best = *rate;
                }
                if (best != encoder.sample_rate) {
                    Log(LogLevel::Warning, "Requested sampling rate unsupported using closest supported (%d)",
                        best);
                    encoder.sample_rate = best;
                }
            }
        }
        // The time base is one sample; a rate of 0 or less gives 1/1.
        encoder.time_base = {1, encoder.sample_rate > 0 ? encoder.sample_rate : 1};
        entry.Stream->time_base = encoder.time_base;
    }
    // The tag is set after the stored options in both branches.
    encoder.codec_tag = settings.AudioCodecTag;
    if (!settings.AudioLanguage.empty()) {
        av_dict_set(&entry.Stream->metadata, "language", settings.AudioLanguage.c_str(), 0);
        settings.AudioLanguage.clear();
    }
    settings.AudioDisable = false;
    settings.AudioCodecName.reset();
    settings.AudioStreamCopy = false;
}

void Transcoder::NewSubtitleStream(int outputIndex)
{
    EngineSettings& settings = Settings();
    // A subtitle stream has no usual encoder: without a name its codec stays unset.
    OutputEntry& entry = NewStream(outputIndex, AVMEDIA_TYPE_SUBTITLE, settings.SubtitleCodecName,
                                   settings.SubtitleStreamCopy, false);
    // Only encoded streams take the stored subtitle options; without a codec, codec_id keeps its
    // allocated value.
    if (!entry.Copy) {
        ApplyOptions(OptionStore(), entry.Encoder.get(),
                     OptionStore().CodecOptions[AVMEDIA_TYPE_SUBTITLE].get(),
                     AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
        if (entry.Codec)
            entry.Encoder->codec_id = entry.Codec->id;
    }
    // The tag applies to copied streams as well.
    entry.Encoder->codec_tag = settings.SubtitleCodecTag;
    if (!settings.SubtitleLanguage.empty()) {
        av_dict_set(&entry.Stream->metadata, "language", settings.SubtitleLanguage.c_str(), 0);
        settings.SubtitleLanguage.clear();
    }
    settings.SubtitleDisable = false;
    settings.SubtitleCodecName.reset();
    settings.SubtitleStreamCopy = false;
}

} // namespace varno
