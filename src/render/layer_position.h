// Where a text or an image layer lands on a picture when its position is given in percent of the
// picture's width and height, as the effect dialog's position sliders give it.
#pragma once

namespace varno {

// 0...100 each: 0 is the picture's left or top edge, 100 its right or bottom edge.
struct PercentPosition
{
    int Horizontal = 0;
    int Vertical = 0;

    bool operator==(const PercentPosition&) const = default;
};

struct FramePixels
{
    int X = 0;
    int Y = 0;

    bool operator==(const FramePixels&) const = default;
};

// The layer's top-left corner in pixels of a `width` x `height` picture: each side times its percentage,
// rounded down (50 and 25 percent of 640 x 480 are 320, 120). Exact integer arithmetic, so that a whole
// percentage of a side never comes out one pixel short the way a binary fraction would (29 percent of
// 100 is 29). Percentages outside 0...100 act as the nearest end; a side of 0 or less gives 0.
FramePixels PercentToFramePixels(PercentPosition position, int width, int height);

} // namespace varno
