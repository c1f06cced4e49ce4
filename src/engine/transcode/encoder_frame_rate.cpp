#include "engine/transcode/encoder_frame_rate.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

bool Valid(AVRational rate)
{
    return rate.num > 0 && rate.den > 0;
}

// The largest time base denominator, and so rate numerator, the encoder's bit stream can carry.
int LargestRateNumerator(const AVCodec* codec)
{
    if (codec && codec->id == AV_CODEC_ID_MPEG4)
        return (1 << 16) - 1;
    return 1 << 30;
}

// The highest rate the container can store.
double HighestFormatRate(const AVOutputFormat* format)
{
    if (format && std::strcmp(format->name, "swf") == 0)
        return 255.0;
    return 1e6;
}

// MPEG-1 lists rates beyond its standard's eight, which its encoder refuses unless told to break the
// standard.
constexpr AVRational kMpeg1Rates[] = {{24000, 1001}, {24, 1},       {25, 1}, {30000, 1001}, {30, 1},
                                      {50, 1},       {60000, 1001}, {60, 1}, {0, 0}};

const AVRational* SupportedRates(const AVCodec* codec)
{
    if (!codec)
        return nullptr;
    if (codec->id == AV_CODEC_ID_MPEG1VIDEO)
        return kMpeg1Rates;
    return codec->supported_framerates;
}

} // namespace

AVRational EncoderFrameRate(const AVCodec* codec, const AVOutputFormat* format, AVRational wanted, bool exact)
{
    AVRational rate = Valid(wanted) ? wanted : AVRational{25, 1};
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, 1 << 30);
    if (const AVRational* supported = SupportedRates(codec); supported && !exact)
        return supported[av_find_nearest_q_idx(rate, supported)];
    const double highest = HighestFormatRate(format);
    if (av_q2d(rate) > highest)
        rate = av_d2q(highest, 1 << 16);
    const int largest = LargestRateNumerator(codec);
    if (rate.num > largest) {
        // A nearby fraction whose numerator fits; av_reduce finds the closest one within the bound.
        AVRational fitted{};
        av_reduce(&fitted.num, &fitted.den, rate.num, rate.den, largest);
        if (fitted.num > largest || fitted.num <= 0 || fitted.den <= 0)
            fitted = av_d2q(av_q2d(rate), largest);
        rate = fitted;
    }
    return rate;
}

AVRational SourceFrameRate(AVRational baseRate, AVRational averageRate)
{
    if (!Valid(baseRate))
        return averageRate;
    if (Valid(averageRate) && av_q2d(baseRate) > 2 * av_q2d(averageRate))
        return averageRate;
    return baseRate;
}

} // namespace varno
