#include "engine/video/video_sync.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace varno {

int CopiesForPicture(int method, bool formatAllowsVariableRate, double syncTicks, std::int64_t& counter,
                     bool pictureWritten)
{
    if (method == 0) {
        // Two pictures whose times round to one tick would give the encoder and the muxer the same
        // timestamp twice, which they refuse; the later one takes the next free tick instead.
        const std::int64_t ownTick = std::llround(syncTicks);
        counter = pictureWritten ? std::max(ownTick, counter) : ownTick;
        return 1;
    }
    // Pictures decoded on the way from the key picture before a start time to that time lie before the
    // output's start. Like the sound before it they are cut away; kept, the last of them would take the first
    // place and put every picture after it one place late.
    if (!pictureWritten && syncTicks < -0.5)
        return 0;
    const double delta = syncTicks - static_cast<double>(counter);
    if (delta < -1.1)
        return 0;
    if (method == 2 || (method == -1 && formatAllowsVariableRate)) {
        if (delta <= -0.6)
            return 0;
        if (delta > 0.6)
            counter = std::llround(syncTicks);
        return 1;
    }
    if (delta > 1.1)
        return static_cast<int>(std::llround(std::min(delta, static_cast<double>(INT_MAX))));
    return 1;
}

int CopiesToEnd(int method, bool formatAllowsVariableRate, double endTicks, std::int64_t& counter)
{
    if (method == 0)
        return 0;
    if (method == 2 || (method == -1 && formatAllowsVariableRate)) {
        const std::int64_t lastTick = std::llround(endTicks) - 1;
        if (lastTick < counter)
            return 0;
        counter = lastTick;
        return 1;
    }
    const double delta = endTicks - static_cast<double>(counter);
    return delta > 0 ? static_cast<int>(std::llround(std::min(delta, static_cast<double>(INT_MAX)))) : 0;
}

} // namespace varno
