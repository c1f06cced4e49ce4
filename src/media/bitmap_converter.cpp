/*
 * Copies decoded pictures into the converter's Bitmap and back again. ConvertToBitmap either
 * points CurrentData at the caller's planes, when they already have the bitmap's layout, or scales
 * them into the converter's own buffer; it then copies the rows into the bitmap. ConvertFromBitmap
 * writes the bitmap's rows back through CurrentData, and when that is the converter's buffer it
 * scales them into the picture's format. ConvertFromBitmap therefore relies on a successful
 * ConvertToBitmap of the same picture before it, and ResetConverter drops all cached state.
 */
#include "media/bitmap_converter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace varno {

namespace {

// Rows of the converted picture start on 32-byte boundaries, which the scaler's fast paths want.
constexpr int kPictureAlign = 32;
// The scaler's vector code may store a few bytes past the last row of a small picture.
constexpr int kScalerSlack = 64;

// Example: a BGR24 picture 640 by 480 with linesize 1920 matches BitmapStride(640) = 1920 and is
// read in place. An odd side, another format or another row size sends the picture through the
// scaler.
bool NeedsConversion(const BitmapConverter& converter, const int linesize[4], AVPixelFormat sourceFormat,
                     int height, int width)
{
    return sourceFormat != converter.DstPixelFormat || width % 2 != 0 || height % 2 != 0 ||
           BitmapStride(width) != linesize[0];
}

bool ConvertPicture(BitmapConverter& converter, const std::uint8_t* const data[4], const int linesize[4],
                    AVPixelFormat sourceFormat, int height, int width)
{
    // Negative when the format and size give no valid picture size.
    const int pictureSize = av_image_get_buffer_size(converter.DstPixelFormat, width, height, kPictureAlign);
    if (pictureSize < 0)
        return false;
    const int size = pictureSize + kScalerSlack;
    // The buffer only grows: a smaller picture reuses the larger buffer, so BufferSize can exceed
    // what the current picture needs.
    if (converter.Buffer == nullptr || converter.BufferSize < size) {
        converter.Buffer.reset();
        converter.BufferSize = 0;
        // Zeroed: for an odd width the scaler back to the picture reads a pixel past each row, which
        // nothing writes; left as it came, that pixel would change the edge from run to run.
        converter.Buffer.reset(static_cast<std::uint8_t*>(av_mallocz(static_cast<std::size_t>(size))));
        if (converter.Buffer == nullptr)
            return false;
        converter.BufferSize = size;
    }
    // Points the plane pointers and row sizes into the buffer with rows aligned to 32 bytes, so
    // PictureLinesize[0] can be larger than the bitmap's stride.
    av_image_fill_arrays(converter.PictureData, converter.PictureLinesize, converter.Buffer.get(),
                         converter.DstPixelFormat, width, height, kPictureAlign);
    // The cached scaler is kept when it fits, else freed and made anew.
    converter.ToRGB.reset(sws_getCachedContext(converter.ToRGB.release(), width, height, sourceFormat, width,
                                               height, converter.DstPixelFormat, SWS_BICUBIC, nullptr,
                                               nullptr, nullptr));
    if (converter.ToRGB == nullptr)
        return false;
    sws_scale(converter.ToRGB.get(), data, linesize, 0, height, converter.PictureData,
              converter.PictureLinesize);
    // From here on, ConvertFromBitmap writes into the converter's buffer and must scale the result
    // back into the picture.
    converter.CurrentData = converter.PictureData;
    converter.CurrentLinesize = converter.PictureLinesize;
    return true;
}

} // namespace

bool ConvertToBitmap(BitmapConverter& converter, const std::uint8_t* const data[4], const int linesize[4],
                     AVPixelFormat sourceFormat, int height, int width)
{
    if (width <= 0 || height <= 0 || data == nullptr || data[0] == nullptr)
        return false;
    // The scaler aborts the process on formats it has no reader for, so those are refused first.
    if (sourceFormat != converter.DstPixelFormat && !sws_isSupportedInput(sourceFormat))
        return false;
    if (!converter.Bitmap)
        converter.Bitmap = std::make_unique<varno::Bitmap>();
    if (converter.Bitmap->Width() != width || converter.Bitmap->Height() != height)
        converter.Bitmap->SetSize(width, height);

    if (NeedsConversion(converter, linesize, sourceFormat, height, width)) {
        if (!ConvertPicture(converter, data, linesize, sourceFormat, height, width))
            return false;
    } else {
        // The caller's planes are used in place, and ConvertFromBitmap later writes into them
        // through this pointer, so they must still exist and be writable at that point.
        converter.CurrentData = const_cast<std::uint8_t* const*>(data);
        converter.CurrentLinesize = linesize;
    }

    Bitmap& bitmap = *converter.Bitmap;
    // Copies the shorter of the two row sizes, so neither the bitmap's row nor the source row is
    // overrun.
    const std::size_t rowBytes =
        static_cast<std::size_t>(std::min(bitmap.Stride(), converter.CurrentLinesize[0]));
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.Row(y),
                    converter.CurrentData[0] + static_cast<std::ptrdiff_t>(y) * converter.CurrentLinesize[0],
                    rowBytes);
    return true;
}

bool ConvertFromBitmap(BitmapConverter& converter, AVFrame& picture)
{
    const Bitmap& bitmap = *converter.Bitmap;
    std::uint8_t* const* rows = converter.CurrentData;
    const int* linesize = converter.CurrentLinesize;
    const auto rowBytes = static_cast<std::size_t>(std::min(bitmap.Stride(), linesize[0]));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(rows[0] + static_cast<std::ptrdiff_t>(y) * linesize[0], bitmap.Row(y), rowBytes);
    // The rows were written straight into the picture's own planes, so nothing is left to convert.
    if (rows == picture.data)
        return true;
    const auto format = static_cast<AVPixelFormat>(picture.format);
    if (!sws_isSupportedOutput(format))
        return false;
    converter.FromRGB.reset(sws_getCachedContext(converter.FromRGB.release(), picture.width, picture.height,
                                                 converter.DstPixelFormat, picture.width, picture.height,
                                                 format, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (converter.FromRGB == nullptr)
        return false;
    sws_scale(converter.FromRGB.get(), converter.PictureData, converter.PictureLinesize, 0, picture.height,
              picture.data, picture.linesize);
    return true;
}

void ResetConverter(BitmapConverter& converter)
{
    converter.Bitmap.reset();
    converter.Buffer.reset();
    converter.BufferSize = 0;
    // The plane pointers are cleared too, since they point into the buffer just freed.
    std::fill(std::begin(converter.PictureData), std::end(converter.PictureData), nullptr);
    std::fill(std::begin(converter.PictureLinesize), std::end(converter.PictureLinesize), 0);
    converter.CurrentData = nullptr;
    converter.CurrentLinesize = nullptr;
    converter.ToRGB.reset();
    converter.FromRGB.reset();
}

} // namespace varno
