// Turns decoded pictures into a Bitmap. The scalers and the picture buffer are kept between calls, so a
// stream of pictures of one size costs no allocation after the first.
#pragma once

#include "media/av_handles.h"
#include "media/bitmap.h"

#include <cstdint>
#include <memory>

struct AVFrame;

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace varno {

struct BitmapConverter
{
    AVPixelFormat DstPixelFormat = AV_PIX_FMT_BGR24;
    std::unique_ptr<varno::Bitmap> Bitmap; // created on first use
    LibraryMemoryPtr<std::uint8_t> Buffer; // pixels of Picture
    int BufferSize = 0;
    std::uint8_t* PictureData[4] = {};
    int PictureLinesize[4] = {};
    // The picture whose rows went into the bitmap last: PictureData, or the caller's picture when it
    // needed no conversion.
    std::uint8_t* const* CurrentData = nullptr;
    const int* CurrentLinesize = nullptr;
    ScalerPtr ToRGB;
    ScalerPtr FromRGB; // the engine's way back from the bitmap to the picture's format
};

// Puts the picture (planes `data` with `linesize`) of `sourceFormat` into converter.Bitmap, sized
// width x height. The picture is converted unless it already has the bitmap's format, even sides and
// the bitmap's row size. False when the size is not positive or no scaler can be made for the format.
bool ConvertToBitmap(BitmapConverter& converter, const std::uint8_t* const data[4], const int linesize[4],
                     AVPixelFormat sourceFormat, int height, int width);

// Puts the bitmap's rows back into the picture ConvertToBitmap last read (which must be `picture`, of the
// same size and format): straight into it when it had the bitmap's layout, else through the converter's
// RGB picture and a cached bicubic scaler. False when no scaler can be made for the picture's format.
bool ConvertFromBitmap(BitmapConverter& converter, AVFrame& picture);

// Frees the bitmap, the buffer and both scalers.
void ResetConverter(BitmapConverter& converter);

} // namespace varno
