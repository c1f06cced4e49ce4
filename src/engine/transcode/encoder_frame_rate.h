// The picture rate an encoder is opened with. A source's rate can be any fraction (a camera's variable
// rate, 187.35 fps, a time base taken for a rate), while encoders and formats take only some: a fixed list
// (MPEG-1, MPEG-2), a limited time base (MPEG-4 Part 2 counts time in 16 bits) or a limited rate (a Flash
// movie stores it in 8.8 fixed point). Asking for one they refuse fails the whole job.
#pragma once

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodec;
struct AVOutputFormat;

namespace varno {

// The rate nearest to `wanted` that `codec` and `format` accept (either may be null); an invalid `wanted`
// counts as 25 fps. `exact` keeps a rate outside a codec's fixed list, as the user forced it.
AVRational EncoderFrameRate(const AVCodec* codec, const AVOutputFormat* format, AVRational wanted,
                            bool exact);

// The rate a source's pictures come at: the stream's base rate, or its average where the base rate is only
// the finest step of a variable rate (a phone's 30 fps recording may tell 90000 fps).
AVRational SourceFrameRate(AVRational baseRate, AVRational averageRate);

} // namespace varno
