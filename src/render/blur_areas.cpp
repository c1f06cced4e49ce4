#include "render/blur_areas.h"

#include "render/planar_yuv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace varno {

namespace {

constexpr int kBitmapChannels = 3;
constexpr int kMaxChannels = 3;
constexpr int kBoxPasses = 3;
constexpr int kScaleBits = 16;
constexpr int kYuvPlanes = 3;

// Samples the passes work on: the bitmap's interleaved blue, green, red rows, or one plane of a picture.
struct PlaneView
{
    std::uint8_t* Data = nullptr;
    std::ptrdiff_t Stride = 0; // negative for a picture stored bottom row first
    int Channels = 1;

    std::uint8_t* Row(int y) const { return Data + Stride * y; }
};

PlaneView ViewOf(Bitmap& frame)
{
    return {frame.Bits(), frame.Stride(), kBitmapChannels};
}

// The plane's rectangle copied into rows of `rect.W` pixels with no padding, and back.
void CopyOut(const PlaneView& plane, PixelRect rect, std::vector<std::uint8_t>& pixels)
{
    const std::size_t row = static_cast<std::size_t>(rect.W) * plane.Channels;
    pixels.resize(row * static_cast<std::size_t>(rect.H));
    for (int y = 0; y < rect.H; ++y)
        std::memcpy(pixels.data() + row * y, plane.Row(rect.Y + y) + rect.X * plane.Channels, row);
}

void CopyIn(const PlaneView& plane, PixelRect rect, const std::vector<std::uint8_t>& pixels)
{
    const std::size_t row = static_cast<std::size_t>(rect.W) * plane.Channels;
    for (int y = 0; y < rect.H; ++y)
        std::memcpy(plane.Row(rect.Y + y) + rect.X * plane.Channels, pixels.data() + row * y, row);
}

// The mean of `count` values from their sum with Half added, by a 16-bit multiplication and a shift
// instead of a division per byte: exact for equal values, at most a level above the rounded mean
// otherwise (for counts up to 129; a radius reaches 22 at most). Columns of 16-bit sums go through it
// many at a time.
struct MeanScale
{
    explicit MeanScale(int count)
        : Half(static_cast<std::uint16_t>(count / 2)),
          Factor(static_cast<std::uint16_t>(((1 << kScaleBits) + count - 1) / count))
    {
    }
    std::uint8_t operator()(std::uint32_t sumAndHalf) const
    {
        return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sumAndHalf * Factor) >> kScaleBits));
    }
    std::uint16_t Half;
    std::uint16_t Factor;
};

// Each pixel of `from` becomes in `to` the mean of the 2 x radius + 1 pixels around it in its row, for
// `Rows` rows side by side: their running sums do not wait for each other. The channels go together, and
// only the ends of a row pay for the edge pixels standing in.
template <int Channels, int Rows>
void BoxRowGroup(const std::uint8_t* from, std::uint8_t* to, int width, int radius, const MeanScale& mean)
{
    const std::size_t row = static_cast<std::size_t>(width) * Channels;
    const int last = width - 1;
    std::uint32_t sums[Rows][Channels];
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Channels; ++c) {
            const std::uint8_t* in = from + row * r + c;
            sums[r][c] = mean.Half + (radius + 1) * in[0];
            for (int i = 1; i <= radius; ++i)
                sums[r][c] += in[std::min(i, last) * Channels];
        }
    }
    auto step = [&](int x, int entering, int leaving) {
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Channels; ++c) {
                const std::uint8_t* in = from + row * r + c;
                to[row * r + x * Channels + c] = mean(sums[r][c]);
                sums[r][c] += in[entering * Channels] - in[leaving * Channels];
            }
        }
    };
    // Where the window reaches past neither end, no index needs clamping.
    const int firstInner = std::min(radius, width);
    const int lastInner = std::max(firstInner, width - radius - 1);
    int x = 0;
    for (; x < firstInner; ++x)
        step(x, std::min(x + radius + 1, last), std::max(x - radius, 0));
    for (; x < lastInner; ++x)
        step(x, x + radius + 1, x - radius);
    for (; x < width; ++x)
        step(x, std::min(x + radius + 1, last), std::max(x - radius, 0));
}

template <int Channels>
void BoxRows(const std::uint8_t* from, std::uint8_t* to, int width, int height, int radius)
{
    const std::size_t row = static_cast<std::size_t>(width) * Channels;
    if (radius == 0) {
        std::memcpy(to, from, row * height);
        return;
    }
    const MeanScale mean(2 * radius + 1);
    constexpr int kGroup = 4;
    int y = 0;
    for (; y + kGroup <= height; y += kGroup)
        BoxRowGroup<Channels, kGroup>(from + row * y, to + row * y, width, radius, mean);
    for (; y < height; ++y)
        BoxRowGroup<Channels, 1>(from + row * y, to + row * y, width, radius, mean);
}

// The same down the columns, all columns at once so that the rows are read in order; `row` bytes a row.
void BoxColumns(const std::uint8_t* from, std::uint8_t* to, int row, int height, int radius,
                std::vector<std::uint16_t>& sums)
{
    if (radius == 0) {
        std::memcpy(to, from, static_cast<std::size_t>(row) * height);
        return;
    }
    const MeanScale mean(2 * radius + 1);
    const int last = height - 1;
    auto rowAt = [&](int y) {
        return from + static_cast<std::size_t>(std::clamp(y, 0, last)) * row;
    };
    sums.assign(static_cast<std::size_t>(row), mean.Half);
    std::uint16_t* sum = sums.data();
    for (int y = -radius; y <= radius; ++y) {
        const std::uint8_t* in = rowAt(y);
        for (int i = 0; i < row; ++i)
            sum[i] = static_cast<std::uint16_t>(sum[i] + in[i]);
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* __restrict out = to + static_cast<std::size_t>(y) * row;
        const std::uint8_t* __restrict entering = rowAt(y + radius + 1);
        const std::uint8_t* __restrict leaving = rowAt(y - radius);
        for (int i = 0; i < row; ++i) {
            out[i] = mean(sum[i]);
            sum[i] = static_cast<std::uint16_t>(sum[i] + entering[i] - leaving[i]);
        }
    }
}

// The radii of the box passes along one side.
using PassRadii = std::array<int, kBoxPasses>;

// Box passes each way over `rect` of the plane, with their radii in samples; a radius of 0 leaves that
// pass's side as it is.
void BlurPlane(const PlaneView& plane, PixelRect rect, const PassRadii& across, const PassRadii& down)
{
    const auto none = [](const PassRadii& radii) {
        return std::all_of(radii.begin(), radii.end(), [](int radius) { return radius == 0; });
    };
    if (rect.Empty() || (none(across) && none(down)))
        return;
    // Kept per thread: the conversion and the previews draw from their own threads, every picture.
    thread_local std::vector<std::uint8_t> pixels;
    thread_local std::vector<std::uint8_t> rows;
    thread_local std::vector<std::uint16_t> sums;
    CopyOut(plane, rect, pixels);
    rows.resize(pixels.size());
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        if (plane.Channels == kBitmapChannels)
            BoxRows<kBitmapChannels>(pixels.data(), rows.data(), rect.W, rect.H, across[pass]);
        else
            BoxRows<1>(pixels.data(), rows.data(), rect.W, rect.H, across[pass]);
        BoxColumns(rows.data(), pixels.data(), rect.W * plane.Channels, rect.H, down[pass], sums);
    }
    CopyIn(plane, rect, pixels);
}

// Three passes of a box of radius r reach 3r pixels and come within a few percent of a Gaussian.
int BoxRadius(int strength)
{
    return std::max(1, (strength + kBoxPasses - 1) / kBoxPasses);
}

// The passes on a plane subsampled by `shift` that spread as far, in luma pixels, as three passes of
// `radius` on the luma plane. A pass of radius q spreads with variance q (q + 1) / 3; the luma passes'
// total, scaled down by the subsampling's square, is met as closely as passes of two neighbouring radii
// can (a blur too slight for the plane's samples leaves it as it is).
PassRadii PlanePasses(int radius, int shift)
{
    if (shift == 0)
        return {radius, radius, radius};
    const double target = radius * (radius + 1.0) / static_cast<double>(1 << (2 * shift));
    const auto variance = [](int q) {
        return q * (q + 1.0) / kBoxPasses;
    };
    int smaller = 0;
    while ((smaller + 1) * (smaller + 2) <= target)
        ++smaller;
    int best = 0;
    for (int larger = 1; larger <= kBoxPasses; ++larger) {
        const auto total = [&](int count) {
            return count * variance(smaller + 1) + (kBoxPasses - count) * variance(smaller);
        };
        if (std::abs(total(larger) - target) < std::abs(total(best) - target))
            best = larger;
    }
    PassRadii radii;
    for (int pass = 0; pass < kBoxPasses; ++pass)
        radii[pass] = pass < best ? smaller + 1 : smaller;
    return radii;
}

// The pixelation's blocks along one side: `Block` luma pixels each from `Origin`, on a plane with
// 1 << Shift luma pixels per sample. A sample belongs to the block of its first luma pixel; one that
// starts before the origin (a chroma sample shared with the pixel left of the area) joins the first block.
struct BlockAxis
{
    int Origin = 0;
    int Block = 1;
    int Shift = 0;
};

template <class Visit>
void ForEachBlock(const BlockAxis& axis, int from, int to, Visit visit)
{
    const int luma = std::max(from << axis.Shift, axis.Origin);
    const int offset = (luma - axis.Origin) % axis.Block;
    const int rounding = (1 << axis.Shift) - 1;
    int start = from;
    // The luma pixel where the block after the current one starts.
    for (int edge = luma - offset + axis.Block; start < to; edge += axis.Block) {
        const int end = std::min(to, (edge + rounding) >> axis.Shift);
        if (end > start) {
            visit(start, end);
            start = end;
        }
    }
}

// Every sample of the block becomes the mean of the block's samples, channel by channel.
void FillWithMean(const PlaneView& plane, int x0, int x1, int y0, int y1)
{
    const int channels = plane.Channels;
    int sums[kMaxChannels] = {};
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* in = plane.Row(y) + x0 * channels;
        for (int i = 0; i < (x1 - x0) * channels; i += channels) {
            for (int c = 0; c < channels; ++c)
                sums[c] += in[i + c];
        }
    }
    const int count = (x1 - x0) * (y1 - y0);
    std::uint8_t colour[kMaxChannels];
    for (int c = 0; c < channels; ++c)
        colour[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* out = plane.Row(y) + x0 * channels;
        for (int x = 0; x < x1 - x0; ++x)
            std::memcpy(out + x * channels, colour, static_cast<std::size_t>(channels));
    }
}

void PixelatePlane(const PlaneView& plane, PixelRect rect, const BlockAxis& across, const BlockAxis& down)
{
    if (rect.Empty() || across.Block < 1 || down.Block < 1)
        return;
    ForEachBlock(down, rect.Y, rect.Y + rect.H, [&](int y0, int y1) {
        ForEachBlock(across, rect.X, rect.X + rect.W,
                     [&](int x0, int x1) { FillWithMean(plane, x0, x1, y0, y1); });
    });
}

// The samples of a plane subsampled by `shiftX`, `shiftY` that any pixel of the luma rectangle uses.
PixelRect PlaneRect(PixelRect luma, int shiftX, int shiftY)
{
    const int left = luma.X >> shiftX;
    const int top = luma.Y >> shiftY;
    const int right = ((luma.X + luma.W - 1) >> shiftX) + 1;
    const int bottom = ((luma.Y + luma.H - 1) >> shiftY) + 1;
    return {left, top, right - left, bottom - top};
}

} // namespace

PixelRect ClipToPicture(const BlurArea& area, int width, int height)
{
    const long long left = std::max<long long>(area.X, 0);
    const long long top = std::max<long long>(area.Y, 0);
    const long long right = std::min<long long>(static_cast<long long>(area.X) + area.W, width);
    const long long bottom = std::min<long long>(static_cast<long long>(area.Y) + area.H, height);
    if (area.W <= 0 || area.H <= 0 || right <= left || bottom <= top)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

bool CoversTime(const BlurArea& area, std::int64_t time)
{
    return time >= area.From && (area.To == kBlurToEnd || time < area.To);
}

void BlurRectangle(Bitmap& frame, PixelRect rect, int strength)
{
    const PassRadii radii = PlanePasses(BoxRadius(strength), 0);
    BlurPlane(ViewOf(frame), rect, radii, radii);
}

void PixelateRectangle(Bitmap& frame, PixelRect rect, int block, int originX, int originY)
{
    PixelatePlane(ViewOf(frame), rect, {originX, block, 0}, {originY, block, 0});
}

void ApplyBlurAreas(Bitmap& frame, const std::vector<BlurArea>& areas, std::int64_t time)
{
    for (const BlurArea& area : areas) {
        if (!CoversTime(area, time))
            continue;
        const PixelRect rect = ClipToPicture(area, frame.Width(), frame.Height());
        if (area.Kind == BlurKind::Pixelate)
            PixelateRectangle(frame, rect, area.Strength, area.X, area.Y);
        else
            BlurRectangle(frame, rect, area.Strength);
    }
}

bool ApplyBlurAreas(PicturePlanes& picture, const std::vector<BlurArea>& areas, std::int64_t time)
{
    const std::optional<ChromaSubsampling> chroma = PlanarYuvSubsampling(picture.Format);
    if (!chroma)
        return false;
    for (const BlurArea& area : areas) {
        if (!CoversTime(area, time))
            continue;
        const PixelRect luma = ClipToPicture(area, picture.Width, picture.Height);
        if (luma.Empty())
            continue;
        for (int index = 0; index < kYuvPlanes; ++index) {
            const int shiftX = index == 0 ? 0 : chroma->ShiftX;
            const int shiftY = index == 0 ? 0 : chroma->ShiftY;
            const PlaneView plane{picture.Data[index], picture.Linesize[index], 1};
            const PixelRect rect = PlaneRect(luma, shiftX, shiftY);
            if (area.Kind == BlurKind::Pixelate) {
                PixelatePlane(plane, rect, {area.X, area.Strength, shiftX}, {area.Y, area.Strength, shiftY});
            } else {
                const int radius = BoxRadius(area.Strength);
                BlurPlane(plane, rect, PlanePasses(radius, shiftX), PlanePasses(radius, shiftY));
            }
        }
    }
    return true;
}

} // namespace varno
