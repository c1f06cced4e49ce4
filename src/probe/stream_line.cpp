/*
 * Builds the report's one-line summary of a stream: index, optional id and language, time base,
 * codec description, a differing aspect ratio, rates for video, then start time and duration. It
 * also formats rates, and signed microsecond counts as seconds, for other report lines.
 */
#include "probe/stream_line.h"

#include "media/av_handles.h"
#include "media/text_printf.h"
#include "media/time_and_size_text.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace varno {

namespace {

// The codec library's description of the stream's codec, as a decoder sees it.
std::string CodecString(const AVCodecParameters* parameters)
{
    // A temporary decoder context is filled from the parameters so that avcodec_string can
    // describe it; if that fails, the description is empty.
    const CodecContextPtr codec(avcodec_alloc_context3(nullptr));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0)
        return {};
    // A description longer than the buffer is cut at 1023 characters.
    char text[1024] = {};
    avcodec_string(text, sizeof(text), codec.get(), 0);
    return text;
}

std::string AspectPiece(const AVStream* stream)
{
    const AVRational sar = stream->sample_aspect_ratio;
    const AVCodecParameters* parameters = stream->codecpar;
    // Only a container ratio that differs from the codec's is shown. PAR 16:11 at 720x576 gives
    // 11520:6336, which reduces to DAR 20:11.
    if (sar.num == 0 || av_cmp_q(sar, parameters->sample_aspect_ratio) == 0)
        return {};
    int darNum = 0, darDen = 0;
    // The 64-bit products keep large sizes from overflowing, and av_reduce keeps both terms within
    // 1048576.
    av_reduce(&darNum, &darDen, static_cast<std::int64_t>(parameters->width) * sar.num,
              static_cast<std::int64_t>(parameters->height) * sar.den, 1024 * 1024);
    return FormatText(", PAR %d:%d DAR %d:%d", sar.num, sar.den, darNum, darDen);
}

std::int64_t InMicroseconds(std::int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

} // namespace

std::string RatePiece(AVRational rate, const char* unit)
{
    // A zero numerator or denominator adds nothing to the line.
    if (rate.num == 0 || rate.den == 0)
        return {};
    const double value = av_q2d(rate);
    // 29.97 gives 2997 hundredths and prints "29.97"; 25 prints "25"; 90000 gives 9000000, a
    // multiple of 100000, and prints "90k".
    const long long hundredths = std::llround(value * 100);
    if (hundredths % 100 != 0)
        return FormatText(", %3.2f %s", value, unit);
    if (hundredths % 100000 != 0)
        return FormatText(", %1.0f %s", value, unit);
    return FormatText(", %1.0fk %s", value / 1000, unit);
}

std::string SecondsText(std::int64_t microseconds)
{
    const char* sign = microseconds < 0 ? "-" : "";
    // Negating through unsigned keeps INT64_MIN from overflowing. %.6llu zero-pads the fraction,
    // so -1500000 prints "-1.500000".
    const std::uint64_t magnitude = microseconds < 0 ? 0 - static_cast<std::uint64_t>(microseconds)
                                                     : static_cast<std::uint64_t>(microseconds);
    return FormatText("%s%llu.%.6llu", sign, static_cast<unsigned long long>(magnitude / 1000000),
                      static_cast<unsigned long long>(magnitude % 1000000));
}

std::string StreamLine(const AVFormatContext* context, int index)
{
    const AVStream* stream = context->streams[index];
    std::string line = FormatText("Stream #%d", index);
    if (context->iformat != nullptr && (context->iformat->flags & AVFMT_SHOW_IDS) != 0)
        line += FormatText("[0x%x]", stream->id);
    if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
        line += FormatText("(%s)", language->value);

    const AVRational timeBase = stream->time_base;
    // The gcd is 0 only when both terms are 0, and divisor 1 then avoids dividing by zero;
    // 2/180000 prints as 1/90000.
    int divisor = av_gcd(timeBase.num, timeBase.den);
    if (divisor == 0)
        divisor = 1;
    line += FormatText(", %d/%d", timeBase.num / divisor, timeBase.den / divisor);
    line += ": " + CodecString(stream->codecpar);
    line += AspectPiece(stream);

    // A stream carries no codec time base in this library generation, so there is no "tbc" piece.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        line += RatePiece(stream->avg_frame_rate, "fps");
        line += RatePiece(stream->r_frame_rate, "tbr");
        line += RatePiece(av_inv_q(timeBase), "tbn");
    }
    // A time base with a zero term cannot rescale, so such a stream shows no start time and
    // "Duration: N/A".
    const bool usableTimeBase = timeBase.num != 0 && timeBase.den != 0;
    if (stream->start_time != AV_NOPTS_VALUE && usableTimeBase)
        line += ", StartTime: " + SecondsText(InMicroseconds(stream->start_time, timeBase));
    if (stream->duration != AV_NOPTS_VALUE && usableTimeBase)
        line += ", Duration: " + FormatTimestamp(InMicroseconds(stream->duration, timeBase));
    else
        line += ", Duration: N/A";
    return line;
}

} // namespace varno
