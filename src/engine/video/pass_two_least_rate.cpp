/*
 * Estimates the least bit rate a second pass can reach from the first pass's statistics, and turns
 * it into a refusal text when the requested rate is below it. Each first-pass line's texture bits
 * are rescaled from its own quantiser to the coarsest the encoder allows, its fixed bits are kept,
 * and the average per picture is scaled by the picture rate. PassTwoRateRefusal gathers the bounds
 * from the encoder and from a scratch context, and LeastPassTwoBitrate does the arithmetic. Any
 * case it cannot judge gives no value, so the caller goes on.
 */
#include "engine/video/pass_two_least_rate.h"

#include "media/av_handles.h"
#include "media/text_printf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {

// The rate control also has to settle on the rate, which it gives up on when it ends more than 1 % off;
// right at the bound it may not get there.
constexpr double kSettlingMargin = 1.01;

// The type codes the first pass writes in its type: field.
constexpr int kKeyPicture = AV_PICTURE_TYPE_I;
constexpr int kBPicture = AV_PICTURE_TYPE_B;

struct PictureFigures
{
    int Type = 0;
    double Quantiser = 0; // lambda units
    double TextureBits = 0;
    double FixedBits = 0; // motion vectors and headers: the same at any quantiser
};

// One line of the first pass: "in:%d out:%d type:%d q:%d itex:%d ptex:%d mv:%d misc:%d ...;".
std::optional<PictureFigures> ParseLine(const std::string& line)
{
    // in and out are read only to reach the fields after them.
    int in = 0, out = 0;
    double intraBits = 0, interBits = 0, motionBits = 0, otherBits = 0;
    PictureFigures figures;
    if (std::sscanf(line.c_str(), " in:%d out:%d type:%d q:%lf itex:%lf ptex:%lf mv:%lf misc:%lf", &in, &out,
                    &figures.Type, &figures.Quantiser, &intraBits, &interBits, &motionBits, &otherBits) != 8)
        return std::nullopt;
    // Only the texture part changes with the quantiser, so intra and inter texture are summed.
    figures.TextureBits = intraBits + interBits;
    figures.FixedBits = motionBits + otherBits;
    return figures;
}

// The encoder's coarsest quantiser as the options it is about to get leave it; none for an encoder
// without one (not of that family).
std::optional<int> CoarsestLambda(const AVCodec& codec, const AVDictionary* privateOptions)
{
    // A scratch context, freed on return, takes the private options so that lmax is read as they
    // set it, without touching the real encoder.
    const CodecContextPtr scratch(avcodec_alloc_context3(&codec));
    if (!scratch || !scratch->priv_data)
        return std::nullopt;
    AVDictionary* options = nullptr;
    av_dict_copy(&options, privateOptions, 0);
    av_opt_set_dict(scratch->priv_data, &options);
    av_dict_free(&options);
    std::int64_t lambda = 0;
    // Without a positive lmax no estimate is made.
    if (av_opt_get_int(scratch->priv_data, "lmax", 0, &lambda) < 0 || lambda <= 0)
        return std::nullopt;
    return static_cast<int>(lambda);
}

} // namespace

std::optional<double> LeastPassTwoBitrate(std::string_view statistics, const RateControlBounds& bounds)
{
    // Key pictures are bounded by the coarsest lambda times the key factor plus offset, rounded,
    // and at least 1. For example, lambda 100, factor -0.8 and offset 0 give 80.
    const double keyLambda = std::max(
        1.0, std::floor(bounds.CoarsestLambda * std::fabs(bounds.KeyFactor) + bounds.KeyOffset + 0.5));
    double bits = 0;
    int pictures = 0;
    std::size_t start = 0;
    while (start < statistics.size()) {
        std::size_t end = statistics.find(';', start);
        if (end == std::string_view::npos)
            end = statistics.size();
        const std::string line(statistics.substr(start, end - start));
        start = end + 1;
        // Blank pieces, such as the text after the last ';', are skipped.
        if (line.find_first_not_of(" \t\r\n") == std::string::npos)
            continue;
        const std::optional<PictureFigures> picture = ParseLine(line);
        // An unreadable line or a B picture means there is no estimate.
        if (!picture || picture->Type == kBPicture)
            return std::nullopt;
        const double lambda = picture->Type == kKeyPicture ? keyLambda : bounds.CoarsestLambda;
        // For example, texture 9999 bits at quantiser 200, with lambda 100, gives (9999+1)·200/100
        // = 20000 bits, plus 500 fixed bits, so 20500 bits.
        bits += (picture->TextureBits + 1) * picture->Quantiser / lambda + picture->FixedBits;
        ++pictures;
    }
    if (pictures == 0 || bounds.PicturesPerSecond <= 0)
        return std::nullopt;
    // The average per picture times the picture rate: 20500 bits per picture at 25 pictures per
    // second gives 512500 bit/s.
    return bits * bounds.PicturesPerSecond / pictures;
}

std::optional<std::string> PassTwoRateRefusal(const AVCodecContext& encoder, const AVCodec& codec,
                                              const AVDictionary* privateOptions)
{
    // Judged only for a second pass with statistics, no B pictures and a set target rate.
    if (!(encoder.flags & AV_CODEC_FLAG_PASS2) || !encoder.stats_in || encoder.max_b_frames > 0 ||
        encoder.bit_rate <= 0)
        return std::nullopt;
    const std::optional<int> lambda = CoarsestLambda(codec, privateOptions);
    if (!lambda)
        return std::nullopt;
    RateControlBounds bounds;
    bounds.CoarsestLambda = *lambda;
    // The frame rate when set; otherwise the inverse of the time base.
    bounds.PicturesPerSecond = encoder.framerate.num > 0 && encoder.framerate.den > 0
                                   ? av_q2d(encoder.framerate)
                                   : 1.0 / av_q2d(encoder.time_base);
    bounds.KeyFactor = encoder.i_quant_factor;
    bounds.KeyOffset = encoder.i_quant_offset;
    const std::optional<double> least = LeastPassTwoBitrate(encoder.stats_in, bounds);
    // For example, a least rate of 512500 makes the bound 517625, so a request of 500000 is
    // refused with "at least 518 kbit/s".
    if (!least || static_cast<double>(encoder.bit_rate) >= *least * kSettlingMargin)
        return std::nullopt;
    return FormatText("The video bit rate of %lld kbit/s is too low for this video: the encoder %s needs at "
                      "least %lld kbit/s for it",
                      static_cast<long long>(encoder.bit_rate / 1000), codec.name,
                      static_cast<long long>(std::ceil(*least * kSettlingMargin / 1000)));
}

} // namespace varno
