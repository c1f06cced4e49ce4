/*
 * Paints a synthetic YUV 4:2:0 frame from its index alone, so the same index always gives the same
 * picture. A background built from short sine tables fills all three planes, six shapes are then
 * painted at positions that bounce between the edges, and last, per-pixel grain from a xorshift
 * generator seeded by the index is added. PaintMovingPicture runs the steps in that order, and
 * each one overwrites or adjusts what the step before it left in data[0..2]. Because the grain
 * comes last, it covers the shapes as well as the background.
 */
#include "moving_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace varno::bench {

namespace {

struct Shape
{
    // A shape that is not Round is painted as a square of side 2 * radius.
    double X, Y;           // centre at frame 0, as parts of the picture's width and height
    double SpeedX, SpeedY; // parts of the picture per frame
    double Size;           // radius as a part of the picture's height
    bool Round;
    std::uint8_t Luma, U, V;
};

// The speeds are per frame: the first shape moves 0.011 of the width per frame, so it crosses the
// picture in about 91 frames.
constexpr Shape kShapes[] = {
    {0.2, 0.3, 0.011, 0.004, 0.16, true, 210, 90, 170},
    {0.7, 0.6, -0.007, 0.009, 0.12, false, 50, 170, 80},
    {0.5, 0.5, 0.004, -0.012, 0.20, true, 150, 60, 110},
    {0.1, 0.8, 0.016, -0.003, 0.08, false, 235, 128, 128},
    {0.9, 0.2, -0.013, 0.006, 0.10, true, 30, 140, 200},
    {0.4, 0.1, 0.002, 0.014, 0.14, false, 120, 200, 60},
};

// Bounces a coordinate between 0 and 1.
double Bounce(double position)
{
    // The position is folded into [0, 2) and then mirrored above 1. Bounce(1.3) gives 1.3,
    // mirrored to 0.7; Bounce(-0.2) gives -0.2 + 2 = 1.8, mirrored to 0.2.
    const double wrapped = position - 2.0 * std::floor(position / 2.0);
    return wrapped <= 1.0 ? wrapped : 2.0 - wrapped;
}

std::uint8_t Clip(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// A separable wave: one term per column and one per row, so a frame costs two short tables.
std::vector<int> Wave(int length, double period, double phase, double amplitude)
{
    // Each term is amplitude * sin, truncated toward zero. The period is in samples, and the phase
    // is in whole cycles.
    std::vector<int> terms(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        terms[static_cast<std::size_t>(i)] =
            static_cast<int>(amplitude * std::sin(2 * M_PI * (i / period + phase)));
    return terms;
}

void PaintBackground(AVFrame& picture, int index)
{
    const int width = picture.width, height = picture.height;
    // The phase grows by 1/60 of a cycle per frame, so the luma wave drifts sideways, while the
    // row wave drifts the other way at 1/90.
    const auto columns = Wave(width, width / 1.5, index / 60.0, 45);
    const auto rows = Wave(height, height / 1.2, -index / 90.0, 35);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
        for (int x = 0; x < width; ++x)
            line[x] = Clip(120 + columns[static_cast<std::size_t>(x)] + rows[static_cast<std::size_t>(y)] +
                           (x + y + 3 * index) % 64 / 4);
    }
    // Rounding up covers the last chroma column and row of odd sizes, as 4:2:0 requires.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const auto blue = Wave(chromaWidth, chromaWidth / 2.0, index / 75.0, 40);
    const auto red = Wave(chromaHeight, chromaHeight / 1.7, index / 110.0, 40);
    for (int y = 0; y < chromaHeight; ++y) {
        std::uint8_t* u = picture.data[1] + static_cast<std::ptrdiff_t>(y) * picture.linesize[1];
        std::uint8_t* v = picture.data[2] + static_cast<std::ptrdiff_t>(y) * picture.linesize[2];
        for (int x = 0; x < chromaWidth; ++x) {
            u[x] = Clip(128 + blue[static_cast<std::size_t>(x)] - red[static_cast<std::size_t>(y)] / 2);
            v[x] = Clip(128 + red[static_cast<std::size_t>(y)] - blue[static_cast<std::size_t>(x)] / 3);
        }
    }
}

void PaintShape(AVFrame& picture, const Shape& shape, int index)
{
    const int width = picture.width, height = picture.height;
    // The radius is at least 2 pixels; a Size of 0.16 on a 480-line picture gives 76.
    const int radius = std::max(2, static_cast<int>(shape.Size * height));
    // The centre is scaled by width and height separately, but the radius only by height, so a
    // shape keeps its pixel size whatever the aspect ratio.
    const int centreX = static_cast<int>(Bounce(shape.X + shape.SpeedX * index) * width);
    const int centreY = static_cast<int>(Bounce(shape.Y + shape.SpeedY * index) * height);
    // The top and left edges are rounded down to even (13 becomes 12), so the shape's first rows
    // and columns include the even positions that carry chroma. The bottom and right edges are
    // clipped to the frame.
    const int top = std::max(0, centreY - radius) & ~1, bottom = std::min(height, centreY + radius);
    const int left = std::max(0, centreX - radius) & ~1, right = std::min(width, centreX + radius);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const int dx = x - centreX, dy = y - centreY;
            // Square shapes skip this test and fill the whole box.
            if (shape.Round && dx * dx + dy * dy > radius * radius)
                continue;
            // A texture that moves with the shape gives the motion search something to lock on to.
            const int texture = ((dx + radius) / 6 + (dy + radius) / 6) % 2 != 0 ? 24 : -24;
            picture.data[0][static_cast<std::ptrdiff_t>(y) * picture.linesize[0] + x] =
                Clip(shape.Luma + texture);
            // The test holds only when both x and y are even, giving one chroma write per 2x2
            // block at (x/2, y/2).
            if ((x | y) % 2 == 0) {
                const std::ptrdiff_t chroma =
                    static_cast<std::ptrdiff_t>(y / 2) * picture.linesize[1] + x / 2;
                picture.data[1][chroma] = shape.U;
                picture.data[2][chroma] = shape.V;
            }
        }
    }
}

void AddGrain(AVFrame& picture, int index)
{
    // The seed depends on the index, so every frame gets different grain, yet the same index
    // repeats its grain exactly.
    std::uint32_t state = 0x9E3779B9u ^ static_cast<std::uint32_t>(index + 1) * 2654435761u;
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* line = picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0];
        for (int x = 0; x < picture.width; ++x) {
            // A xorshift32 step with shifts 13, 17 and 5.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The offset state & 7 minus 4 ranges from -4 to +3.
            line[x] = Clip(line[x] + static_cast<int>(state & 7) - 4);
        }
    }
}

} // namespace

void PaintMovingPicture(AVFrame& picture, int index)
{
    PaintBackground(picture, index);
    for (const Shape& shape : kShapes)
        PaintShape(picture, shape, index);
    AddGrain(picture, index);
}

} // namespace varno::bench
