// Where a picture goes in the display area: its aspect ratio and the centred rectangle of that aspect.
#pragma once

namespace varno {

struct DisplayRect
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The aspect to show: `forced` when above 0; the area's own when below 0 (and the area has a size);
// otherwise the picture's sample aspect (1 when not above 0) times its width over its height.
double DisplayAspect(float forced, int areaWidth, int areaHeight, double sampleAspect, int pictureWidth,
                     int pictureHeight);

// The largest rectangle of `aspect` with even sides centred in the area.
DisplayRect FitIntoArea(double aspect, int areaWidth, int areaHeight);

} // namespace varno
