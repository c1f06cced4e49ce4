/*
 * Makes a decoded picture writable by copying it into buffers taken from per-plane pools sized for
 * the last picture's width, height and format. MakeWritable asks Fits, and on a change Prepare
 * frees the old pools and builds new ones. When that fails, the library's own copy is used
 * instead.
 */
#include "player/frame_pool.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace varno {

namespace {

constexpr int kAlign = 64;

} // namespace

FramePool::~FramePool()
{
    Release();
}

void FramePool::Release()
{
    // A pool goes once the last picture taken from it is freed.
    for (AVBufferPool*& pool : planes_)
        av_buffer_pool_uninit(&pool);
}

bool FramePool::Fits(const AVFrame& frame) const
{
    return frame.width == width_ && frame.height == height_ && frame.format == format_ &&
           planes_[0] != nullptr;
}

bool FramePool::Prepare(const AVFrame& frame)
{
    Release();
    const auto format = static_cast<AVPixelFormat>(frame.format);
    int linesizes[4] = {};
    // Each line has room for the width rounded up to 64 and is itself rounded to 64 bytes, so each
    // row starts aligned.
    if (av_image_fill_linesizes(linesizes, format, FFALIGN(frame.width, kAlign)) < 0)
        return false;
    std::ptrdiff_t strides[4] = {};
    for (int plane = 0; plane < 4; ++plane) {
        linesizes[plane] = FFALIGN(linesizes[plane], kAlign);
        strides[plane] = linesizes[plane];
        linesizes_[plane] = linesizes[plane];
    }
    std::size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, frame.height, strides) < 0)
        return false;
    for (int plane = 0; plane < 4; ++plane) {
        sizes_[plane] = sizes[plane];
        // A plane the format lacks has size 0 and gets no pool; the copy loop stops at the first
        // null pool.
        if (sizes[plane] > 0) {
            planes_[plane] = av_buffer_pool_init(sizes[plane] + kAlign, nullptr);
            if (planes_[plane] == nullptr)
                return false;
        }
    }
    width_ = frame.width;
    height_ = frame.height;
    format_ = frame.format;
    return true;
}

bool FramePool::MakeWritable(AVFrame& frame)
{
    if (av_frame_is_writable(&frame))
        return true;
    if (!Fits(frame) && !Prepare(frame)) {
        // Zeroing the width keeps Fits false even if Prepare built some pools before failing, so
        // the next picture tries Prepare again.
        width_ = 0;
        return av_frame_make_writable(&frame) >= 0;
    }
    AVFrame* copy = av_frame_alloc();
    if (copy == nullptr)
        return false;
    copy->width = frame.width;
    copy->height = frame.height;
    copy->format = frame.format;
    // The pixels are copied only after the properties and a pool buffer for every plane are in
    // place.
    bool made = av_frame_copy_props(copy, &frame) >= 0;
    for (int plane = 0; made && plane < 4 && planes_[plane] != nullptr; ++plane) {
        copy->buf[plane] = av_buffer_pool_get(planes_[plane]);
        made = copy->buf[plane] != nullptr;
        if (made) {
            copy->data[plane] = copy->buf[plane]->data;
            copy->linesize[plane] = linesizes_[plane];
        }
    }
    made = made && av_frame_copy(copy, &frame) >= 0;
    if (made) {
        // On success the frame drops its shared reference and takes the copy's; on failure it is
        // left as it was.
        av_frame_unref(&frame);
        av_frame_move_ref(&frame, copy);
    }
    // After the move this frees only the empty shell; on failure it also returns the pool buffers.
    av_frame_free(&copy);
    return made;
}

} // namespace varno
