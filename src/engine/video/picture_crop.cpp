/*
 * Works out crop bands and turns them into crop views that share the picture's buffers instead of
 * copying pixels. ProportionalBands rescales bands chosen on a first picture to a later picture's
 * size. CropView makes a new reference whose data pointers skip the bands. StartsAligned tells
 * whether the resulting planes still begin on the vector alignment.
 */
#include "engine/video/picture_crop.h"

#include <cstdint>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
}

namespace varno {

namespace {
int EvenShare(int band, int size, int firstSize)
{
    // A zero or negative first dimension gives no band instead of a division by zero.
    if (firstSize <= 0)
        return 0;
    // The product is taken in 64 bits so large sizes cannot overflow, and clearing the low bit
    // rounds down to even: a band of 10 on a first height of 720 gives 10 * 1080 / 720 = 15 on a
    // height of 1080, then 14.
    return static_cast<int>(static_cast<std::int64_t>(size) * band / firstSize) & ~1;
}
} // namespace

CropBands ProportionalBands(const CropBands& first, int firstWidth, int firstHeight, int width, int height)
{
    return {EvenShare(first.Top, height, firstHeight), EvenShare(first.Bottom, height, firstHeight),
            EvenShare(first.Left, width, firstWidth), EvenShare(first.Right, width, firstWidth)};
}

bool CropView(AVFrame& view, const AVFrame& picture, const CropBands& bands)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    // Bit-packed rows and hardware surfaces cannot lose their left or top band by moving a pointer.
    if (format == nullptr || (format->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) != 0)
        return false;
    // The bands are later stored as size_t crops, where a negative one would become huge.
    if (bands.Top < 0 || bands.Bottom < 0 || bands.Left < 0 || bands.Right < 0)
        return false;
    // From here on the view holds a reference, so every failure below must unref it to leave the
    // view blank as promised.
    if (av_frame_ref(&view, &picture) < 0)
        return false;
    view.crop_top = static_cast<std::size_t>(bands.Top);
    view.crop_bottom = static_cast<std::size_t>(bands.Bottom);
    view.crop_left = static_cast<std::size_t>(bands.Left);
    view.crop_right = static_cast<std::size_t>(bands.Right);
    // Without the flag the left band would be narrowed to keep the rows aligned.
    if (av_frame_apply_cropping(&view, AV_FRAME_CROP_UNALIGNED) < 0 || view.width <= 0 || view.height <= 0) {
        // This also catches bands wider or taller than the picture, which leave no positive size.
        av_frame_unref(&view);
        return false;
    }
    return true;
}

bool StartsAligned(const AVFrame& picture)
{
    // A left or top crop moves the plane pointers by whole samples, so they can fall off the
    // widest vector alignment this CPU uses.
    const std::uintptr_t alignment = av_cpu_max_align();
    for (const std::uint8_t* plane : picture.data) {
        if (plane != nullptr && reinterpret_cast<std::uintptr_t>(plane) % alignment != 0)
            return false;
    }
    return true;
}

} // namespace varno
