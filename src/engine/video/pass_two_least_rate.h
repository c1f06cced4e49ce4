// The least bit rate the library's own MPEG-family encoders (mpeg4, msmpeg4, wmv1, wmv2, h263, flv,
// mpeg1video, mpeg2video) can keep to in a second pass. Their rate control cannot make a picture smaller
// than its texture at the coarsest quantiser plus its motion and header bits, which the first pass's
// statistics tell. Asked for less, the encoder refuses to open, and in the 5.1 libraries that refusal
// frees the rate-control equation twice and aborts the process: the engine measures the rate before it
// opens the encoder, and fails the job with the reason instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct AVCodec;
struct AVCodecContext;
struct AVDictionary;

namespace varno {

struct RateControlBounds
{
    double PicturesPerSecond = 25;
    int CoarsestLambda = 31 * 118; // the encoder's "lmax": its coarsest quantiser in lambda units
    // Key pictures are held finer than the others by this factor and offset (i_quant_factor and
    // i_quant_offset; the factor counts by its size whatever its sign).
    double KeyFactor = -0.8;
    double KeyOffset = 0;
};

// bit/s; none when `statistics` are not those encoders' first-pass lines or hold B-pictures, whose
// quantisers their rate control ties to their neighbours' in ways this bound does not follow.
std::optional<double> LeastPassTwoBitrate(std::string_view statistics, const RateControlBounds& bounds);

// The reason to refuse opening `encoder` (set up for a second pass, its statistics in stats_in) with
// `codec` and the private options it is about to get, when its bit rate is below the least it can keep
// to, with a margin for the rate control's own tolerance; none when the rate can be kept or the encoder
// is not one of them.
std::optional<std::string> PassTwoRateRefusal(const AVCodecContext& encoder, const AVCodec& codec,
                                              const AVDictionary* privateOptions);

} // namespace varno
