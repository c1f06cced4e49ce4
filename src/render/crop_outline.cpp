/*
 * Draws a green outline marking the crop margins on a frame. DrawCropOutline turns the margins
 * into four bands, each two pixels wide, and FillClipped paints each band clipped to the frame, so
 * a band partly or wholly outside draws only its visible part or nothing.
 */
#include "render/crop_outline.h"

#include <algorithm>
#include <cstdint>

namespace varno {

namespace {

// Wide integers: margins far outside the frame must not overflow.
struct Span
{
    std::int64_t First = 0;
    std::int64_t Last = 0; // inclusive
};

void FillClipped(Bitmap& frame, Span columns, Span rows)
{
    // Clamped to the frame; a span left empty after clipping skips the loops.
    const std::int64_t firstColumn = std::max<std::int64_t>(columns.First, 0);
    const std::int64_t lastColumn = std::min<std::int64_t>(columns.Last, frame.Width() - 1);
    const std::int64_t firstRow = std::max<std::int64_t>(rows.First, 0);
    const std::int64_t lastRow = std::min<std::int64_t>(rows.Last, frame.Height() - 1);
    for (std::int64_t y = firstRow; y <= lastRow; ++y) {
        std::uint8_t* pixel = frame.Row(static_cast<int>(y)) + firstColumn * 3;
        for (std::int64_t x = firstColumn; x <= lastColumn; ++x, pixel += 3) {
            pixel[0] = 0;   // blue
            pixel[1] = 128; // green
            pixel[2] = 0;   // red
        }
    }
}

} // namespace

void DrawCropOutline(Bitmap& frame, const CropMargins& margins, CropOutlineVariant variant)
{
    // The effect preview draws the outline one pixel further in at the left and top and two at the
    // right and bottom.
    const std::int64_t inset = variant == CropOutlineVariant::EffectPreview ? 1 : 0;
    const std::int64_t farInset = variant == CropOutlineVariant::EffectPreview ? 2 : 0;
    const std::int64_t left = std::int64_t{margins.Left} + inset;
    const std::int64_t top = std::int64_t{margins.Top} + inset;
    const std::int64_t right = frame.Width() - std::int64_t{margins.Right} - farInset;
    const std::int64_t bottom = frame.Height() - std::int64_t{margins.Bottom} - farInset;
    // Example: 640 wide, left margin 10, right margin 20, no inset: columns 9 to 620.
    const Span acrossColumns{left - 1, right};
    const Span acrossRows{top - 1, bottom};
    FillClipped(frame, acrossColumns, {top - 1, top});
    FillClipped(frame, acrossColumns, {bottom - 1, bottom});
    FillClipped(frame, {left - 1, left}, acrossRows);
    FillClipped(frame, {right - 1, right}, acrossRows);
}

} // namespace varno
