/*
 * Draws an oscilloscope view of the interleaved sample ring. The image is zeroed, and a start
 * point is chosen on a rising swing so that a steady tone holds still. Each channel's samples are
 * then plotted column by column as vertical white runs that join consecutive points inside the
 * channel's own band, with a white line between bands.
 */
#include "player/audio_picture.h"

#include <algorithm>
#include <cstring>

namespace varno {

namespace {

void PutWhite(DisplayImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.Width || y >= image.Height)
        return;
    // Each pixel is 4 bytes, and Stride gives the bytes in a row.
    std::uint8_t* pixel = image.Pixels.data() + static_cast<std::size_t>(y) * image.Stride + x * 4;
    pixel[0] = pixel[1] = pixel[2] = 255;
    pixel[3] = 255;
}

} // namespace

void DrawAudioPicture(DisplayImage& image, const std::vector<std::int16_t>& ring, int writeIndex,
                      int channels)
{
    std::fill(image.Pixels.begin(), image.Pixels.end(), 0);
    const int size = static_cast<int>(ring.size());
    if (channels <= 0 || size == 0 || image.Width <= 0 || image.Height <= 0)
        return;
    const int width = image.Width;
    auto sampleAt = [&](int index) {
        // The double modulo maps any index, negatives included, into the ring: with size 1,000,
        // index -3 gives 997.
        return ring[((index % size) + size) % size];
    };
    // Start one picture's width back; within the last 1,000 samples find the largest rising swing so
    // that a steady tone stands still from one picture to the next.
    int start = writeIndex - width * channels;
    int bestSwing = -1;
    int bestStart = start;
    // Steps by the channel count so that every candidate lies on the first channel, and measures
    // the next sample minus this one.
    for (int i = 0; i < 1000 && i < size; i += channels) {
        const int index = start - i;
        const int swing = sampleAt(index + channels) - sampleAt(index);
        if (swing > bestSwing) {
            bestSwing = swing;
            bestStart = index;
        }
    }
    start = bestStart;
    // Each channel gets an equal band of whole rows, and leftover rows at the bottom stay black:
    // height 481 with 3 channels gives bands of 160 and one spare row.
    const int band = image.Height / channels;
    for (int channel = 0; channel < channels; ++channel) {
        const int middle = channel * band + band / 2;
        int previous = middle;
        for (int x = 0; x < width; ++x) {
            const int sample = sampleAt(start + x * channels + channel);
            // A full-scale sample reaches 9/20 of the band from its middle, with positive samples
            // drawn upwards: band 200 and sample 32,767 give y = middle − 89.
            const int y = middle - sample * band * 9 / 20 / 32768;
            // Filling from the previous point to this one leaves no gaps in steep slopes; the
            // first column starts from the middle.
            const int from = std::min(previous, y), to = std::max(previous, y);
            for (int row = from; row <= to; ++row)
                PutWhite(image, x, row);
            previous = y;
        }
        // The line at the top of each band after the first separates the channels.
        if (channel > 0)
            for (int x = 0; x < width; ++x)
                PutWhite(image, x, channel * band);
    }
}

} // namespace varno
