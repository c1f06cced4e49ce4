// The picture effects: saturation, brightness and contrast, and the exposure curve. Each effect is a table
// lookup per channel byte; the tables are built once for a job's values, not for every frame.
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

namespace varno {

// Saturation first, then brightness and contrast: each channel byte h of a pixel with grey level
// (b + g + r) / 3 becomes L[clamp(D[grey] + G[h])] (see color_tables.h).
void AdjustColors(Bitmap& frame, int brightness, int contrast, int saturation);

// Every channel byte through the exposure table.
void ExposureCurve(Bitmap& frame, int exposure);

// The effects layer: the colour adjustment when brightness, contrast or saturation is not
// neutral, then the exposure when it is not neutral, both in one pass over the frame. With neutral
// values the frame is not touched.
void ApplyPictureEffects(Bitmap& frame, const PictureEffects& effects);

} // namespace varno
