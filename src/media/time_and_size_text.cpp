/*
 * Turns microsecond timestamps, second lengths and byte counts into display text through
 * FormatText.
 */
#include "media/time_and_size_text.h"

#include "media/text_printf.h"

extern "C" {
#include <libavutil/avutil.h>
}

namespace varno {

std::string FormatTimestamp(std::int64_t microseconds)
{
    if (microseconds == AV_NOPTS_VALUE)
        return "N/A";
    // Whole seconds are truncated and the milliseconds come from the remainder, each field
    // zero-padded to at least two or three digits: 3,723,456,789 µs gives 3,723 s, so 01:02:03,
    // and 456,789 * 1000 / 1000000 = 456.
    const std::int64_t seconds = microseconds / 1000000;
    return FormatText("%.2lld:%.2lld:%.2lld.%.3lld", static_cast<long long>(seconds / 60 / 60),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      static_cast<long long>(microseconds % 1000000 * 1000 / 1000000));
}

std::string FormatLength(std::int64_t seconds)
{
    const long long known = seconds < 0 ? 0 : seconds;
    return FormatText("%lld:%.2lld:%.2lld", known / 3600, known / 60 % 60, known % 60);
}

std::string FormatFileSize(std::int64_t bytes)
{
    // The thresholds are strict: exactly 1,048,576 bytes is not above a MiB, so it prints as
    // 1024.00 KB.
    constexpr std::int64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
    if (bytes > kGiga)
        return FormatText("%.2f GB", static_cast<double>(bytes) / kGiga);
    if (bytes > kMega)
        return FormatText("%.2f MB", static_cast<double>(bytes) / kMega);
    if (bytes > kKilo)
        return FormatText("%.2f KB", static_cast<double>(bytes) / kKilo);
    return FormatText("%lld Byte", static_cast<long long>(bytes));
}

} // namespace varno
