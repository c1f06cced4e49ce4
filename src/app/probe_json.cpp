/*
 * Builds the JSON object for one probed file from the FFmpeg format context the probe holds: facts
 * about the whole file first, then one object per stream in the container's order. Each stream
 * object gets the facts common to every kind, then those of its own kind, then the program it
 * belongs to and its tags. The helpers add a key only when the library reports a usable value, so
 * an unknown fact is absent rather than empty or zero. Times are rescaled from their time base to
 * seconds.
 */
#include "app/probe_json.h"

#include "app/json_lines.h"
#include "probe/container_probe.h"
#include "probe/info_text.h"
#include "probe/metadata_block.h"

#include <QJsonArray>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

double Seconds(std::int64_t value, AVRational timeBase)
{
    // Rescales to FFmpeg's microsecond base before dividing and keeps six decimals: 90'000 ticks
    // at 1/90000 give 1.0 second.
    return Rounded(static_cast<double>(av_rescale_q(value, timeBase, AV_TIME_BASE_Q)) / AV_TIME_BASE, 6);
}

// Every tag under the name the text report shows it with; the language has a field of its own.
QJsonObject Tags(const AVDictionary* dictionary)
{
    QJsonObject tags;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry; passing the previous entry
    // moves on to the next.
    for (const AVDictionaryEntry* entry = av_dict_get(dictionary, "", nullptr, AV_DICT_IGNORE_SUFFIX);
         entry != nullptr; entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) {
        if (std::string(entry->key) != "language")
            tags[QString::fromStdString(MetadataDisplayKey(entry->key))] = Text(entry->value);
    }
    return tags;
}

const char* KindName(AVMediaType type)
{
    // Maps the media type to the "kind" value; any type other than these five reads "unknown".
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return "video";
    case AVMEDIA_TYPE_AUDIO:
        return "audio";
    case AVMEDIA_TYPE_SUBTITLE:
        return "subtitle";
    case AVMEDIA_TYPE_ATTACHMENT:
        return "attachment";
    case AVMEDIA_TYPE_DATA:
        return "data";
    default:
        return "unknown";
    }
}

void AddIfKnown(QJsonObject& object, const char* key, const char* text)
{
    // Both a null and an empty text mean the fact is unknown, and no key is added.
    if (text != nullptr && *text != '\0')
        object[key] = Text(text);
}

void AddVideoFacts(QJsonObject& stream, const AVStream& source)
{
    const AVCodecParameters& codec = *source.codecpar;
    // Width and height are given only as a pair, and only when both are positive.
    if (codec.width > 0 && codec.height > 0) {
        stream["width"] = codec.width;
        stream["height"] = codec.height;
    }
    // The average rate where the container tells it, else the rate the timestamps run at.
    const AVRational rate = source.avg_frame_rate.num > 0 && source.avg_frame_rate.den > 0
                                ? source.avg_frame_rate
                                : source.r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        stream["frame_rate"] = Rounded(av_q2d(rate), 3);
    AddIfKnown(stream, "pixel_format", av_get_pix_fmt_name(static_cast<AVPixelFormat>(codec.format)));
    // The stream's sample aspect ratio is used when it is set, otherwise the codec's.
    const AVRational sample =
        source.sample_aspect_ratio.num > 0 ? source.sample_aspect_ratio : codec.sample_aspect_ratio;
    if (sample.num > 0 && sample.den > 0 && codec.width > 0 && codec.height > 0) {
        AVRational display{};
        // Display aspect is width × SAR numerator to height × SAR denominator, reduced with terms
        // kept within 1024 × 1024. For example, 720 × 576 at 16:15 gives 11520:8640, which reduces
        // to 4:3.
        av_reduce(&display.num, &display.den, static_cast<std::int64_t>(codec.width) * sample.num,
                  static_cast<std::int64_t>(codec.height) * sample.den, 1024 * 1024);
        stream["display_aspect"] = QString("%1:%2").arg(display.num).arg(display.den);
    }
}

void AddAudioFacts(QJsonObject& stream, const AVCodecParameters& codec)
{
    if (codec.sample_rate > 0)
        stream["sample_rate"] = codec.sample_rate;
    if (codec.ch_layout.nb_channels > 0) {
        stream["channels"] = codec.ch_layout.nb_channels;
        char layout[128] = {};
        // Only a positive result is taken as a written description; the buffer starts zeroed.
        if (av_channel_layout_describe(&codec.ch_layout, layout, sizeof layout) > 0)
            AddIfKnown(stream, "channel_layout", layout);
    }
    AddIfKnown(stream, "sample_format", av_get_sample_fmt_name(static_cast<AVSampleFormat>(codec.format)));
}

// Subtitles drawn as text can be restyled or turned into another text format; pictures can only be
// shown or burned in as they are.
void AddSubtitleFacts(QJsonObject& stream, const AVCodecParameters& codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.codec_id);
    // A codec without a descriptor, or marked as neither text nor bitmap, gets no subtitle_kind.
    if (descriptor == nullptr)
        return;
    if ((descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0)
        stream["subtitle_kind"] = "text";
    else if ((descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0)
        stream["subtitle_kind"] = "bitmap";
}

QJsonObject StreamJson(const AVFormatContext& context, unsigned index)
{
    const AVStream& source = *context.streams[index];
    const AVCodecParameters& codec = *source.codecpar;
    // Index and kind are always present; every other key depends on what the library reports.
    QJsonObject stream{{"index", static_cast<int>(index)}, {"kind", KindName(codec.codec_type)}};
    AddIfKnown(stream, "codec", avcodec_get_name(codec.codec_id));
    if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec.codec_id))
        AddIfKnown(stream, "codec_name", descriptor->long_name);
    AddIfKnown(stream, "profile", avcodec_profile_name(codec.codec_id, codec.profile));
    if (const AVDictionaryEntry* language = av_dict_get(source.metadata, "language", nullptr, 0))
        AddIfKnown(stream, "language", language->value);
    // A time base with a zero or negative part cannot be rescaled, so the stream's times are left
    // out.
    const bool usableTimeBase = source.time_base.num > 0 && source.time_base.den > 0;
    if (usableTimeBase && source.start_time != AV_NOPTS_VALUE)
        stream["start_time"] = Seconds(source.start_time, source.time_base);
    if (usableTimeBase && source.duration != AV_NOPTS_VALUE)
        stream["duration"] = Seconds(source.duration, source.time_base);
    if (codec.bit_rate > 0)
        stream["bit_rate"] = static_cast<qint64>(codec.bit_rate);
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO)
        AddVideoFacts(stream, source);
    else if (codec.codec_type == AVMEDIA_TYPE_AUDIO)
        AddAudioFacts(stream, codec);
    else if (codec.codec_type == AVMEDIA_TYPE_SUBTITLE)
        AddSubtitleFacts(stream, codec);
    // Scans each program's stream list. A stream listed in several programs keeps the id of the
    // last match.
    for (unsigned p = 0; p < context.nb_programs; ++p) {
        const AVProgram& program = *context.programs[p];
        for (unsigned s = 0; s < program.nb_stream_indexes; ++s) {
            if (program.stream_index[s] == index)
                stream["program"] = program.id;
        }
    }
    if (const QJsonObject tags = Tags(source.metadata); !tags.isEmpty())
        stream["tags"] = tags;
    return stream;
}

} // namespace

QJsonObject ProbeJson(ContainerProbe& probe, const std::string& file)
{
    // The probe must already hold an open format context, which is dereferenced here without a
    // check.
    const AVFormatContext& context = *probe.FormatContext();
    const FileStreamInfo facts = probe.GetFileStreamInfo();
    QJsonObject object{{"file", QString::fromStdString(file)},
                       {"container", QString::fromStdString(probe.GetFormatName())}};
    if (context.iformat != nullptr)
        AddIfKnown(object, "container_name", context.iformat->long_name);
    // A negative size, duration or start time means unknown and is left out, as is a bit rate or
    // timestamp that is not positive.
    if (probe.FileSize() >= 0)
        object["size"] = static_cast<qint64>(probe.FileSize());
    if (facts.Duration >= 0)
        object["duration"] = Seconds(facts.Duration, AV_TIME_BASE_Q);
    if (facts.StartTime >= 0)
        object["start_time"] = Seconds(facts.StartTime, AV_TIME_BASE_Q);
    if (facts.BitRate > 0)
        object["bit_rate"] = facts.BitRate;
    // The creation time is given as local date and time text, in the form LocalDateTimeText gives
    // it.
    if (facts.Timestamp > 0)
        object["created"] = QString::fromStdString(LocalDateTimeText(facts.Timestamp));
    if (const QJsonObject tags = Tags(context.metadata); !tags.isEmpty())
        object["tags"] = tags;
    QJsonArray streams;
    // One object per stream, in the container's order, each carrying its own index.
    for (unsigned index = 0; index < context.nb_streams; ++index)
        streams.append(StreamJson(context, index));
    object["streams"] = streams;
    return object;
}

} // namespace varno
