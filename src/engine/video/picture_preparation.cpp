/*
 * Prepares each decoded picture before filtering. Prepare hands back the decoded picture untouched
 * when deinterlacing, the hook and the plug-ins are all off. Otherwise Fill puts a deinterlaced
 * picture or a plain copy into prepared_, and the hook and then the plug-ins change that copy in
 * place. prepared_ is kept across calls; deinterlaced_ only carries the deinterlacer's output into
 * it.
 */
#include "engine/video/picture_preparation.h"

#include <algorithm>
#include <new>
#include <utility>

namespace varno {

PicturePreparation::PicturePreparation(bool deinterlace, CustomHookHandler hook, const FrameHookList& plugins,
                                       EngineLog log, PlanarHookHandler planarHook)
    : deinterlace_(deinterlace), hook_(std::move(hook), log, std::move(planarHook)), plugins_(plugins),
      log_(std::move(log)), prepared_(av_frame_alloc()), deinterlaced_(av_frame_alloc())
{
    // Fill dereferences both frames without checking, so a failed allocation ends construction
    // instead.
    if (!prepared_ || !deinterlaced_)
        throw std::bad_alloc();
}

const AVFrame& PicturePreparation::Prepare(const AVFrame& decoded, std::int64_t time, int frameNumber)
{
    if (!deinterlace_ && !hook_.On() && plugins_.empty())
        return decoded;
    // If no prepared picture can be had, the decoded one goes on and the hook and plug-ins are
    // skipped for it.
    if (!Fill(decoded))
        return decoded;
    hook_.Run(*prepared_, time, frameNumber);
    RunPlugins(*prepared_, time);
    return *prepared_;
}

bool PicturePreparation::Fill(const AVFrame& decoded)
{
    if (deinterlace_) {
        if (deinterlacer_.Deinterlace(decoded, *deinterlaced_)) {
            // av_frame_move_ref needs an empty destination; unreffing also drops the previous
            // picture held by prepared_.
            av_frame_unref(prepared_.get());
            av_frame_move_ref(prepared_.get(), deinterlaced_.get());
            return true;
        }
        log_(LogLevel::Error, "Deinterlacing failed.");
        // Without a hook or plug-in to see it, the picture as decoded serves.
        if (!hook_.On() && plugins_.empty())
            return false;
    }
    if (!CopyToBuffer(decoded)) {
        log_(LogLevel::Error, "hook buf malloc error.");
        return false;
    }
    return true;
}

// The buffer is reused while it has the picture's shape and nobody else holds it; an encoder that keeps
// pictures back for reordering still holds the last one.
bool PicturePreparation::CopyToBuffer(const AVFrame& decoded)
{
    AVFrame& buffer = *prepared_;
    // av_frame_is_writable is false while another reference exists, so a picture still held
    // elsewhere is never overwritten.
    const bool reusable = buffer.buf[0] != nullptr && buffer.width == decoded.width &&
                          buffer.height == decoded.height && buffer.format == decoded.format &&
                          av_frame_is_writable(&buffer) != 0;
    if (!reusable) {
        av_frame_unref(&buffer);
        buffer.width = decoded.width;
        buffer.height = decoded.height;
        buffer.format = decoded.format;
        // Alignment 0 lets the library choose the alignment for the current CPU.
        if (av_frame_get_buffer(&buffer, 0) < 0)
            return false;
    }
    // The pixels are copied first, then timestamps and other properties, so the copy stands in
    // fully for the decoded picture.
    return av_frame_copy(&buffer, &decoded) >= 0 && av_frame_copy_props(&buffer, &decoded) >= 0;
}

void PicturePreparation::RunPlugins(AVFrame& picture, std::int64_t time) const
{
    if (plugins_.empty())
        return;
    FrameHookPicture planes{};
    // Only the first four planes and strides reach the plug-ins.
    std::copy_n(picture.data, 4, planes.data);
    std::copy_n(picture.linesize, 4, planes.linesize);
    RunFrameHooks(plugins_, &planes, picture.format, picture.width, picture.height, time);
}

} // namespace varno
