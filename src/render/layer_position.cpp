/*
 * Turns whole percentages of a picture's sides into pixel positions and rectangles, using exact
 * 64-bit integer arithmetic.
 */
#include "render/layer_position.h"

#include <algorithm>
#include <cstdint>

namespace varno {

namespace {

int PercentOfSide(int percent, int side)
{
    if (side <= 0)
        return 0;
    // The division truncates: 33 percent of 640 is 21120 / 100 = 211.
    return static_cast<int>(static_cast<std::int64_t>(side) * std::clamp(percent, 0, 100) / 100);
}

} // namespace

FramePixels PercentToFramePixels(PercentPosition position, int width, int height)
{
    return {PercentOfSide(position.Horizontal, width), PercentOfSide(position.Vertical, height)};
}

PixelRect PercentToFrameRect(PercentRect rect, int width, int height)
{
    const FramePixels corner = PercentToFramePixels(rect.Corner, width, height);
    // Adding 99 rounds the far edge up: 1 percent of 50 gives (50 + 99) / 100 = 1. Sums above 100
    // are kept.
    auto farEdge = [](int percent, int side) {
        return side <= 0
                   ? 0
                   : static_cast<int>((static_cast<std::int64_t>(side) * std::max(percent, 0) + 99) / 100);
    };
    return {corner.X, corner.Y, farEdge(rect.Corner.Horizontal + rect.W, width) - corner.X,
            farEdge(rect.Corner.Vertical + rect.H, height) - corner.Y};
}

} // namespace varno
