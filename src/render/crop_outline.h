// The green outline of a crop area, drawn by the editing previews over the rendered frame (the
// conversion does not draw it).
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

namespace varno {

enum class CropOutlineVariant
{
    // Trim and crop previews: the rectangle (Left, Top) to (W - Right, H - Bottom).
    TrimAndCrop,
    // Effect-and-watermark preview: the rectangle (Left + 1, Top + 1) to (W - Right - 2, H - Bottom - 2).
    EffectPreview,
};

// A solid outline in RGB(0, 128, 0), 2 pixels wide and centred on the rectangle's edges: the edge at
// column c covers columns c - 1 and c (rows likewise). The inside is not filled; what falls outside the
// frame is cut.
void DrawCropOutline(Bitmap& frame, const CropMargins& margins, CropOutlineVariant variant);

} // namespace varno
