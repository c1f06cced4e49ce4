#include "jobs/trim_range.h"

namespace varno {

namespace {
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
    const bool wholeSource = durationKnown && duration - length < kShortestLength;
    setting.TrimLength = length < kShortestLength || wholeSource ? 0 : length;
    setting.ShownSeconds = length / kMicroseconds;
    return setting;
}

} // namespace varno
