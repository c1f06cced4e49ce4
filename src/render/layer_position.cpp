#include "render/layer_position.h"

#include <algorithm>
#include <cstdint>

namespace varno {

namespace {

int PercentOfSide(int percent, int side)
{
    if (side <= 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(side) * std::clamp(percent, 0, 100) / 100);
}

} // namespace

FramePixels PercentToFramePixels(PercentPosition position, int width, int height)
{
    return {PercentOfSide(position.Horizontal, width), PercentOfSide(position.Vertical, height)};
}

} // namespace varno
