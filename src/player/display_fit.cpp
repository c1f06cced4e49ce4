/*
 * Chooses a display aspect ratio and centers in the area the largest rectangle of that ratio, with
 * an even width and height.
 */
#include "player/display_fit.h"

#include <cmath>

namespace varno {

double DisplayAspect(float forced, int areaWidth, int areaHeight, double sampleAspect, int pictureWidth,
                     int pictureHeight)
{
    // A positive forced value wins and a negative one fills the area; otherwise the picture's
    // ratio is scaled by the sample aspect, with a non-positive or NaN sample aspect taken as 1.
    if (forced > 0)
        return forced;
    if (forced < 0 && areaWidth > 0 && areaHeight > 0)
        return static_cast<double>(areaWidth) / areaHeight;
    if (!(sampleAspect > 0))
        sampleAspect = 1;
    return pictureHeight > 0 ? sampleAspect * pictureWidth / pictureHeight : 1.0;
}

DisplayRect FitIntoArea(double aspect, int areaWidth, int areaHeight)
{
    if (!(aspect > 0))
        aspect = 1;
    int height = areaHeight;
    // The width follows the full height and is made even; if that is too wide, the width is capped
    // and the height derived: 16/9 in 800x600 gives 1066, so 800x450 with top 75.
    int width = static_cast<int>(std::lround(height * aspect)) & ~1;
    if (width > areaWidth) {
        width = areaWidth;
        height = static_cast<int>(std::lround(width / aspect)) & ~1;
    }
    DisplayRect rect;
    rect.Width = width;
    rect.Height = height;
    rect.Left = (areaWidth - width) / 2;
    rect.Top = (areaHeight - height) / 2;
    return rect;
}

} // namespace varno
