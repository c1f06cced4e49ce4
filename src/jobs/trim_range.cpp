/*
 * Turns a chosen start and end into the trim a job stores, and checks a typed start or end against
 * the other point and the source's length. TrimFromRange falls back to the source's duration as
 * the length when the range is not a usable span. ReadTypedTrimTime parses the text first and then
 * tests only the bounds that apply to the point being typed, returning either a time or a message.
 */
#include "jobs/trim_range.h"

#include "base/time_argument.h"
#include "jobs/job_lengths.h"

namespace varno {

namespace {
// 1 ms in µs. A length shorter than this, or one that falls short of the whole source by less than
// this, is stored as 0 ("to the end").
constexpr std::int64_t kShortestLength = 1000;
constexpr std::int64_t kMicroseconds = 1000000;
} // namespace

TrimSetting TrimFromRange(std::int64_t start, std::int64_t end, std::int64_t duration)
{
    const bool durationKnown = duration > 0;
    const bool span = start >= 0 && end > 0 && start < end && (!durationKnown || end <= duration);
    const std::int64_t length = span ? end - start : duration;
    if (length <= 0)
        return {};
    TrimSetting setting;
    setting.TrimStart = start > 0 ? start : 0;
    // Example: a duration of 10,000,000 and a span of 0 to 9,999,500 give a length of 9,999,500.
    // That is 500 µs short of the whole source, so TrimLength becomes 0.
    const bool wholeSource = durationKnown && duration - length < kShortestLength;
    setting.TrimLength = length < kShortestLength || wholeSource ? 0 : length;
    // Whole seconds, truncated: a length of 90,500,000 µs shows as 90.
    setting.ShownSeconds = length / kMicroseconds;
    return setting;
}

TypedTrimTime ReadTypedTrimTime(std::string_view text, TrimPoint point, std::int64_t start, std::int64_t end,
                                std::int64_t duration)
{
    const std::optional<std::int64_t> time = ParseTimeArgument(text);
    if (!time)
        return {std::nullopt,
                "\"" + std::string(text) + "\" is not a time: type hh:mm:ss.mmm, for example 00:01:30.500."};
    const bool durationKnown = duration > 0;
    if (point == TrimPoint::Start) {
        if (durationKnown && *time >= duration)
            return {std::nullopt,
                    "The start must lie before the end of the file (" + PositionText(duration) + ")."};
        if (end > 0 && *time >= end)
            return {std::nullopt, "The start must come before the end (" + PositionText(end) + ")."};
        return {time, {}};
    }
    if (durationKnown && *time > duration)
        return {std::nullopt, "The end must lie within the file (at most " + PositionText(duration) + ")."};
    if (*time <= start)
        return {std::nullopt, "The end must come after the start (" + PositionText(start) + ")."};
    return {time, {}};
}

} // namespace varno
