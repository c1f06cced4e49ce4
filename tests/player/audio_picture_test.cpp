/*
 * Checks that DrawAudioPicture paints samples as white traces on black, one horizontal band per
 * channel. The helpers build a 4-byte-per-pixel image prefilled with 77, so any pixel the drawing
 * leaves untouched fails both IsWhite and IsBlack, and count rows holding any white pixel.
 */
#include "player/audio_picture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace varno {
namespace {

DisplayImage BlankImage(int width, int height)
{
    DisplayImage image;
    image.AreaWidth = image.Width = width;
    image.AreaHeight = image.Height = height;
    image.Stride = width * 4;
    image.Pixels.assign(static_cast<std::size_t>(image.Stride) * height, 77); // neither black nor white
    return image;
}

bool IsWhite(const DisplayImage& image, int x, int y)
{
    const std::uint8_t* pixel = image.Pixels.data() + static_cast<std::size_t>(y) * image.Stride + x * 4;
    return pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255;
}

bool IsBlack(const DisplayImage& image, int x, int y)
{
    const std::uint8_t* pixel = image.Pixels.data() + static_cast<std::size_t>(y) * image.Stride + x * 4;
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

// Counts rows in [fromRow, toRow) with at least one white pixel, a measure of how far a trace
// swings.
int WhiteRows(const DisplayImage& image, int fromRow, int toRow)
{
    int rows = 0;
    for (int y = fromRow; y < toRow; ++y) {
        bool white = false;
        for (int x = 0; x < image.Width && !white; ++x)
            white = IsWhite(image, x, y);
        rows += white;
    }
    return rows;
}

TEST(AudioPicture, SilenceIsAFlatLineInTheMiddleOfTheBand)
{
    DisplayImage image = BlankImage(100, 80);
    const std::vector<std::int16_t> ring(4096, 0);
    // All-zero samples on one channel give only the middle row, 40 of 80, in white; every other
    // pixel must have been cleared to black.
    DrawAudioPicture(image, ring, 1000, 1);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            ASSERT_TRUE(y == 40 ? IsWhite(image, x, y) : IsBlack(image, x, y)) << x << "," << y;
}

TEST(AudioPicture, EachChannelSwingsWhiteOnBlackInItsOwnBand)
{
    DisplayImage image = BlankImage(200, 100);
    // Left loud, right quiet: the left band's trace spans many rows, the right one's few.
    const int channels = 2;
    // A sine of period 50 samples, interleaved left and right, the right at a tenth of the left's
    // amplitude.
    std::vector<std::int16_t> ring(8192);
    for (std::size_t i = 0; i < ring.size() / channels; ++i) {
        const double wave = std::sin(2 * M_PI * static_cast<double>(i) / 50);
        ring[channels * i] = static_cast<std::int16_t>(30000 * wave);
        ring[channels * i + 1] = static_cast<std::int16_t>(3000 * wave);
    }
    DrawAudioPicture(image, ring, 4000, channels);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            ASSERT_TRUE(IsWhite(image, x, y) || IsBlack(image, x, y)) << x << "," << y;
    // Two channels split the 100 rows into bands 0 to 49 and 51 to 99; the loud trace must cover
    // more than 35 of its 50 rows, the quiet one 2 to 9.
    const int loudRows = WhiteRows(image, 0, 50);
    const int quietRows = WhiteRows(image, 51, 100); // row 50 is the line between the bands
    EXPECT_GT(loudRows, 35);
    EXPECT_GT(quietRows, 1);
    EXPECT_LT(quietRows, 10);
    EXPECT_EQ(WhiteRows(image, 50, 51), 1);
}

TEST(AudioPicture, NothingToDrawLeavesBlack)
{
    DisplayImage image = BlankImage(20, 10);
    // An empty sample ring still clears the whole image to black.
    DrawAudioPicture(image, {}, 0, 2);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            ASSERT_TRUE(IsBlack(image, x, y));
}

} // namespace
} // namespace varno
