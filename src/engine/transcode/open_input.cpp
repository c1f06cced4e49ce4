// Opening a task's input with the pending settings, and copying the input's parameters back into
// the settings so that later output options and targets see the source.
#include "engine/options/option_records.h"
#include "engine/transcode/codec_lookup.h"
#include "engine/transcode/encoder_frame_rate.h"
#include "engine/transcode/key_picture_seek.h"
#include "engine/transcode/transcoder.h"
#include "media/error_text.h"
#include "media/measured_duration.h"
#include "media/option_store.h"
#include "media/text_printf.h"
#include "media/unicode_io.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

namespace {
// Each pending decoder name is used by one open attempt only.
void ForgetCodecNames(EngineSettings& settings)
{
    // Every return path of OpenInput calls this, whether the open succeeded or failed.
    settings.VideoCodecName.reset();
    settings.AudioCodecName.reset();
    settings.SubtitleCodecName.reset();
}

// Without stored defaults for the type, the strictness is 0.
int Strictness(const OptionDefaults& store, AVMediaType type)
{
    const AVCodecContext* defaults = store.CodecOptions[type].get();
    return defaults ? defaults->strict_std_compliance : 0;
}

// The parameters a raw input cannot find in the file itself.
AVDictionary* FormatParameters(const EngineSettings& settings)
{
    // Only set values are passed on, and OpenInput builds this dictionary only for a forced
    // format. Example: 640x480 becomes "video_size=640x480", and a frame rate of 30000/1001
    // becomes "framerate=30000/1001".
    AVDictionary* parameters = nullptr;
    if (settings.AudioSampleRate > 0)
        av_dict_set_int(&parameters, "sample_rate", settings.AudioSampleRate, 0);
    if (settings.AudioChannels > 0)
        av_dict_set_int(&parameters, "channels", settings.AudioChannels, 0);
    if (settings.FrameRate.Num > 0 && settings.FrameRate.Den > 0)
        av_dict_set(&parameters, "framerate",
                    FormatText("%d/%d", settings.FrameRate.Num, settings.FrameRate.Den).c_str(), 0);
    if (settings.FrameWidth > 0 && settings.FrameHeight > 0)
        av_dict_set(&parameters, "video_size",
                    FormatText("%dx%d", settings.FrameWidth, settings.FrameHeight).c_str(), 0);
    if (settings.FramePixFmt >= 0)
        av_dict_set(&parameters, "pixel_format",
                    av_get_pix_fmt_name(static_cast<AVPixelFormat>(settings.FramePixFmt)), 0);
    if (settings.VideoChannel > 0)
        av_dict_set_int(&parameters, "channel", settings.VideoChannel, 0);
    if (settings.VideoStandard)
        av_dict_set(&parameters, "standard", settings.VideoStandard->c_str(), 0);
    return parameters;
}

// Frame size, aspect ratio, pixel format and rate of a video stream become the current settings.
void TakeVideoParameters(EngineSettings& settings, const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    settings.FrameWidth = parameters.width;
    settings.FrameHeight = parameters.height;
    // The stream's sample aspect ratio is preferred over the codec's; a numerator of 0 marks it
    // unknown.
    double aspect = stream.sample_aspect_ratio.num ? av_q2d(stream.sample_aspect_ratio)
                                                   : av_q2d(parameters.sample_aspect_ratio);
    // A damaged header may claim any size: the two are tested apart, their product can overflow.
    if (parameters.width != 0 && parameters.height != 0) {
        // The sample ratio becomes a display ratio: 64/45 at 720x576 gives 1.4222 × 1.25 = 1.7778.
        // An unknown ratio takes the frame's own shape: 1920x1080 gives 1.7778.
        aspect = aspect != 0 ? aspect * parameters.width / parameters.height
                             : static_cast<double>(parameters.width) / parameters.height;
    } else if (aspect == 0) {
        // With no size and no ratio, 4:3 is assumed; with no size but a known sample ratio, that
        // ratio is kept as it is.
        aspect = 4.0 / 3.0;
    }
    settings.FrameAspectRatio = aspect;
    // An unset pixel format is stored as 0.
    settings.FramePixFmt = parameters.format < 0 ? 0 : parameters.format;
    const AVRational rate = SourceFrameRate(stream.r_frame_rate, stream.avg_frame_rate);
    settings.FrameRate = {rate.num, rate.den};
}
} // namespace

// Returns false with the last error set when opening fails. The pending format, codec names,
// program, start time and video channel are consumed, and the input's video and audio parameters
// are written back into the settings.
bool Transcoder::OpenInput(const std::string& fileName)
{
    EngineSettings& settings = Settings();
    // The input count is capped at kMaxFiles.
    if (static_cast<int>(inputs_.size()) >= kMaxFiles) {
        SetLastError(FormatText("max input files %d reached", kMaxFiles));
        ForgetCodecNames(settings);
        return false;
    }
    const AVInputFormat* format = nullptr;
    // A forced format applies to this input only and is cleared once it is found.
    if (!settings.ForcedFormat.empty()) {
        format = av_find_input_format(settings.ForcedFormat.c_str());
        if (!format) {
            SetLastError(FormatText("Unknown input format: \"%s\"", settings.ForcedFormat.c_str()));
            ForgetCodecNames(settings);
            return false;
        }
        settings.ForcedFormat.clear();
    }
    // Owned by `allocated` until the file opens, by `owned` after.
    FormatContextPtr allocated(avformat_alloc_context());
    AVFormatContext* context = allocated.get();
    if (!context) {
        SetLastError("avformat_alloc_context failed");
        ForgetCodecNames(settings);
        return false;
    }
    InputContextPtr owned;
    // Only one of the two owners holds the context at any time, so resetting both frees it once.
    auto fail = [&](std::string text) {
        SetLastError(std::move(text));
        allocated.reset();
        owned.reset();
        ForgetCodecNames(settings);
        return false;
    };
    // The stored format options must be in the context before the file is opened.
    ApplyOptions(OptionStore(), context, OptionStore().FormatOptions.get(), AV_OPT_FLAG_DECODING_PARAM);

    const std::pair<const std::optional<std::string>*, AVMediaType> names[] = {
        {&settings.VideoCodecName, AVMEDIA_TYPE_VIDEO},
        {&settings.AudioCodecName, AVMEDIA_TYPE_AUDIO},
        {&settings.SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE},
    };
    // The forced decoders are indexed by media type; slots without a name stay null.
    const AVCodec* forced[AVMEDIA_TYPE_NB] = {};
    for (const auto& [name, type] : names) {
        if (!*name)
            continue;
        const CodecLookup lookup = FindCodecByName(**name, type, false, Strictness(OptionStore(), type));
        if (!lookup.Error.empty())
            return fail(lookup.Error);
        forced[type] = lookup.Codec;
    }
    if (forced[AVMEDIA_TYPE_VIDEO])
        context->video_codec_id = forced[AVMEDIA_TYPE_VIDEO]->id;
    if (forced[AVMEDIA_TYPE_AUDIO])
        context->audio_codec_id = forced[AVMEDIA_TYPE_AUDIO]->id;
    if (forced[AVMEDIA_TYPE_SUBTITLE])
        context->subtitle_codec_id = forced[AVMEDIA_TYPE_SUBTITLE]->id;
    // Image sequence compatibility comes after the forced decoders, so it overrides any forced
    // video decoder.
    if (settings.ImageSequenceCompat)
        context->video_codec_id = AV_CODEC_ID_PGMYUV;
    context->flags |= AVFMT_FLAG_NONBLOCK;

    AVDictionary* parameters = format ? FormatParameters(settings) : nullptr;
    // Ownership is released before the open, since a failed open frees the context itself.
    context = allocated.release();
    const int opened = OpenInputFile(&context, fileName, format, &parameters);
    // The dictionary is freed whatever the outcome, together with any options the open did not
    // take.
    av_dict_free(&parameters);
    if (opened < 0) {
        context = nullptr; // freed by the failed open
        SetLastError(FormatErrorText(fileName, opened));
        ForgetCodecNames(settings);
        return false;
    }
    owned.reset(context);

    // Every stream is discarded first, then the streams of each program with the id are enabled
    // again; several programs sharing the id are all enabled.
    if (settings.ProgramID != 0) {
        bool found = false;
        for (unsigned stream = 0; stream < context->nb_streams; ++stream)
            context->streams[stream]->discard = AVDISCARD_ALL;
        for (unsigned program = 0; program < context->nb_programs; ++program) {
            const AVProgram* candidate = context->programs[program];
            if (candidate->id != settings.ProgramID)
                continue;
            found = true;
            for (unsigned index = 0; index < candidate->nb_stream_indexes; ++index)
                context->streams[candidate->stream_index[index]]->discard = AVDISCARD_DEFAULT;
        }
        if (!found)
            return fail("Specified program id not found");
        settings.ProgramID = 0;
    }

    // At a verbosity below 0 a failed search is ignored and opening goes on.
    const int searched = avformat_find_stream_info(context, nullptr);
    if (searched < 0 && settings.Verbose >= 0) {
        const std::string text = FormatText("%s: could not find codec parameters", fileName.c_str());
        Log(LogLevel::Verbose, "%s", text.c_str());
        return fail(text);
    }
    MeasureGuessedDuration(context, fileName);

    // The start time is copied before the setting is reset, for the duration expected below.
    const std::int64_t startTime = settings.StartTime;
    std::int64_t timestamp = settings.StartTime;
    // The start time counts from the container's first timestamp: 10 s with a container start of
    // 1.4 s seeks to 11,400,000 µs.
    if (context->start_time != AV_NOPTS_VALUE)
        timestamp += context->start_time;
    KeyPictureSeek seek;
    // Without a start time no seek is made: Result stays 0 and KeyStream stays -1.
    if (settings.StartTime != 0)
        seek = SeekToKeyPictureBefore(*context, timestamp);
    if (seek.Result < 0 && settings.Verbose > 0) {
        Log(LogLevel::Verbose, "%s: could not seek to position %0.3f", fileName.c_str(),
            static_cast<double>(timestamp) / AV_TIME_BASE);
    }
    settings.StartTime = 0;

    InputContainer input;
    // FirstEntry is the index in inputEntries_ at which this input's streams begin.
    input.FirstEntry = static_cast<int>(inputEntries_.size());
    // The entries are collected apart, so an invalid codec type leaves inputEntries_ untouched.
    std::vector<InputEntry> entries;
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        AVStream* stream = context->streams[index];
        InputEntry entry;
        entry.FileIndex = static_cast<int>(inputs_.size());
        entry.StreamIndex = static_cast<int>(index);
        entry.Stream = stream;
        entry.AwaitsKeyPicture = seek.KeyStream == static_cast<int>(index);
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // With several video streams, the last one's parameters stay in the settings.
            TakeVideoParameters(settings, *stream);
            entry.ForcedDecoder = forced[AVMEDIA_TYPE_VIDEO];
            if (settings.VideoDisable)
                stream->discard = AVDISCARD_ALL;
            else if (settings.VideoDiscard)
                stream->discard = static_cast<AVDiscard>(settings.VideoDiscard);
            break;
        case AVMEDIA_TYPE_AUDIO:
            // Only a native-order layout has a mask; any other order is stored as 0.
            settings.ChannelLayout =
                static_cast<std::int64_t>(stream->codecpar->ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                                              ? stream->codecpar->ch_layout.u.mask
                                              : 0);
            settings.AudioChannels = stream->codecpar->ch_layout.nb_channels;
            settings.AudioSampleRate = stream->codecpar->sample_rate;
            settings.AudioSampleFmt = stream->codecpar->format;
            entry.ForcedDecoder = forced[AVMEDIA_TYPE_AUDIO];
            if (settings.AudioDisable)
                stream->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            entry.ForcedDecoder = forced[AVMEDIA_TYPE_SUBTITLE];
            if (settings.SubtitleDisable)
                stream->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_DATA:
        case AVMEDIA_TYPE_ATTACHMENT:
        case AVMEDIA_TYPE_UNKNOWN:
            break;
        // Any other media type fails the whole open.
        default:
            return fail("invalid codec_type");
        }
        entries.push_back(std::move(entry));
    }

    // Converting from a start time on, only the rest of the input is expected.
    if (context->duration != AV_NOPTS_VALUE && context->duration - startTime > expectedDuration_)
        expectedDuration_ = context->duration - startTime;
    // Unless timestamps are copied, the input's times are shifted so that the seek position
    // becomes zero: a timestamp of 11.4 s with no offset gives -11,400,000 µs.
    input.TsOffset = settings.InputTsOffset - (settings.CopyTs ? 0 : timestamp);
    input.Context = std::move(owned);
    inputs_.push_back(std::move(input));
    inputEntries_.insert(inputEntries_.end(), std::make_move_iterator(entries.begin()),
                         std::make_move_iterator(entries.end()));
    // The index given for the dump is the new input's place in inputs_.
    if (settings.Verbose >= 0)
        av_dump_format(context, static_cast<int>(inputs_.size()) - 1, fileName.c_str(), 0);
    settings.VideoChannel = 0;
    ForgetCodecNames(settings);
    return true;
}

// Lists the r_frame_rate of every video stream of all inputs, in input and stream order.
std::vector<Rational> Transcoder::InputVideoFrameRates() const
{
    std::vector<Rational> rates;
    for (const InputEntry& entry : inputEntries_) {
        if (entry.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            rates.push_back({entry.Stream->r_frame_rate.num, entry.Stream->r_frame_rate.den});
    }
    return rates;
}

} // namespace varno
