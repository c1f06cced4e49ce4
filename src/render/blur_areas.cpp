#include "render/blur_areas.h"

#include <algorithm>
#include <cstring>

namespace varno {

namespace {

constexpr int kChannels = 3;
constexpr int kBoxPasses = 3;
constexpr int kScaleBits = 16;

// The picture's rectangle copied into rows of `rect.W` pixels with no padding, and back.
void CopyOut(const Bitmap& frame, PixelRect rect, std::vector<std::uint8_t>& pixels)
{
    const std::size_t row = static_cast<std::size_t>(rect.W) * kChannels;
    pixels.resize(row * static_cast<std::size_t>(rect.H));
    for (int y = 0; y < rect.H; ++y)
        std::memcpy(pixels.data() + row * y, frame.Row(rect.Y + y) + rect.X * kChannels, row);
}

void CopyIn(Bitmap& frame, PixelRect rect, const std::vector<std::uint8_t>& pixels)
{
    const std::size_t row = static_cast<std::size_t>(rect.W) * kChannels;
    for (int y = 0; y < rect.H; ++y)
        std::memcpy(frame.Row(rect.Y + y) + rect.X * kChannels, pixels.data() + row * y, row);
}

// The mean of `count` values from their sum, by a multiplication instead of a division per byte.
struct MeanScale
{
    explicit MeanScale(int count) : factor(((1 << kScaleBits) + count / 2) / count) {}
    std::uint8_t operator()(int sum) const
    {
        return static_cast<std::uint8_t>(
            std::min(255, (sum * factor + (1 << (kScaleBits - 1))) >> kScaleBits));
    }
    int factor;
};

// Each pixel of `from` becomes in `to` the mean of the 2 x radius + 1 pixels around it in its row. The
// three channels go together, and only the ends of a row pay for the edge pixels standing in.
void BoxRows(const std::uint8_t* from, std::uint8_t* to, int width, int height, int radius)
{
    const MeanScale mean(2 * radius + 1);
    const int last = width - 1;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = from + static_cast<std::size_t>(y) * width * kChannels;
        std::uint8_t* out = to + static_cast<std::size_t>(y) * width * kChannels;
        int sums[kChannels];
        for (int c = 0; c < kChannels; ++c) {
            sums[c] = (radius + 1) * in[c];
            for (int i = 1; i <= radius; ++i)
                sums[c] += in[std::min(i, last) * kChannels + c];
        }
        auto step = [&](int x, int entering, int leaving) {
            for (int c = 0; c < kChannels; ++c) {
                out[x * kChannels + c] = mean(sums[c]);
                sums[c] += in[entering * kChannels + c] - in[leaving * kChannels + c];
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
}

// The same down the columns, all columns at once so that the rows are read in order.
void BoxColumns(const std::uint8_t* from, std::uint8_t* to, int width, int height, int radius,
                std::vector<int>& sums)
{
    const MeanScale mean(2 * radius + 1);
    const int row = width * kChannels;
    const int last = height - 1;
    auto rowAt = [&](int y) {
        return from + static_cast<std::size_t>(std::clamp(y, 0, last)) * row;
    };
    sums.assign(static_cast<std::size_t>(row), 0);
    for (int y = -radius; y <= radius; ++y) {
        const std::uint8_t* in = rowAt(y);
        for (int i = 0; i < row; ++i)
            sums[i] += in[i];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = to + static_cast<std::size_t>(y) * row;
        const std::uint8_t* entering = rowAt(y + radius + 1);
        const std::uint8_t* leaving = rowAt(y - radius);
        for (int i = 0; i < row; ++i) {
            out[i] = mean(sums[i]);
            sums[i] += entering[i] - leaving[i];
        }
    }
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
    if (rect.Empty())
        return;
    // Three passes of a box of radius r reach 3r pixels and come within a few percent of a Gaussian.
    const int radius = std::max(1, (strength + kBoxPasses - 1) / kBoxPasses);
    // Kept per thread: the conversion and the previews draw from their own threads, every picture.
    thread_local std::vector<std::uint8_t> pixels;
    thread_local std::vector<std::uint8_t> across;
    thread_local std::vector<int> sums;
    CopyOut(frame, rect, pixels);
    across.resize(pixels.size());
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        BoxRows(pixels.data(), across.data(), rect.W, rect.H, radius);
        BoxColumns(across.data(), pixels.data(), rect.W, rect.H, radius, sums);
    }
    CopyIn(frame, rect, pixels);
}

void PixelateRectangle(Bitmap& frame, PixelRect rect, int block, int originX, int originY)
{
    if (rect.Empty() || block < 1)
        return;
    // The first block row and column may be cut by the picture's edge: the grid starts at the origin.
    auto gridStart = [block](int from, int origin) {
        const int offset = (from - origin) % block;
        return from - (offset < 0 ? offset + block : offset);
    };
    const int right = rect.X + rect.W;
    const int bottom = rect.Y + rect.H;
    for (int top = gridStart(rect.Y, originY); top < bottom; top += block) {
        const int y0 = std::max(top, rect.Y);
        const int y1 = std::min(top + block, bottom);
        for (int left = gridStart(rect.X, originX); left < right; left += block) {
            const int x0 = std::max(left, rect.X);
            const int x1 = std::min(left + block, right);
            int sums[kChannels] = {};
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* in = frame.Row(y) + x0 * kChannels;
                for (int x = 0; x < x1 - x0; ++x) {
                    for (int c = 0; c < kChannels; ++c)
                        sums[c] += in[x * kChannels + c];
                }
            }
            const int count = (x1 - x0) * (y1 - y0);
            std::uint8_t colour[kChannels];
            for (int c = 0; c < kChannels; ++c)
                colour[c] = static_cast<std::uint8_t>((sums[c] + count / 2) / count);
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* out = frame.Row(y) + x0 * kChannels;
                for (int x = 0; x < x1 - x0; ++x)
                    std::memcpy(out + x * kChannels, colour, kChannels);
            }
        }
    }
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

} // namespace varno
