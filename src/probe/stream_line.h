// One stream's line of the probe's report: index, id, language, time base, the codec library's own
// description, aspect ratios, rates, start time and duration.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFormatContext;

namespace varno {

// ", <value> <unit>" of a rate: two decimals when it has a fraction (29.97), none when whole (25),
// thousands with "k" when a whole multiple of 1000 (90k). Empty when either term is 0.
std::string RatePiece(AVRational rate, const char* unit);

// "<seconds>.<microseconds, 6 digits>", with a "-" in front of a negative time.
std::string SecondsText(std::int64_t microseconds);

// The line of stream `index` of an open container, without a line end.
std::string StreamLine(const AVFormatContext* context, int index);

} // namespace varno
