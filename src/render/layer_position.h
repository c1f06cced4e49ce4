// Where a text or an image layer lands on a picture when its position is given in percent of the
// picture's width and height, as the effect dialog's position sliders give it; and a rectangle given in
// percent, as the command line gives a blurred area.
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

// A rectangle in pixels of one picture.
struct PixelRect
{
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;

    bool Empty() const { return W <= 0 || H <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// A rectangle in whole percent of the picture's width and height; it may reach past the right or bottom
// edge (X + W above 100).
struct PercentRect
{
    PercentPosition Corner;
    int W = 0;
    int H = 0;

    bool operator==(const PercentRect&) const = default;
};

// The rectangle in pixels of a `width` x `height` picture: the corner as PercentToFramePixels places it,
// the far edges rounded up, so that a rectangle of at least 1 percent with its corner inside the picture
// covers at least one pixel of it. The part past the picture's edges stays in the rectangle.
PixelRect PercentToFrameRect(PercentRect rect, int width, int height);

} // namespace varno
