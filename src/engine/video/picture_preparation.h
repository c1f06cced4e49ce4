// What happens to a decoded video picture before filters and encoders see it: deinterlacing, the
// application's hook and the frame-hook plug-ins. They work on the task's own copy of the picture,
// since the decoder may still read the picture it handed out.
#pragma once

#include "engine/transcode/transcode_types.h"
#include "engine/video/custom_hook_runner.h"
#include "engine/video/deinterlacer.h"
#include "media/av_handles.h"
#include "media/frame_hooks.h"

#include <cstdint>

namespace varno {

class PicturePreparation
{
public:
    // `plugins` stay owned by the caller and must outlive this object.
    PicturePreparation(bool deinterlace, CustomHookHandler hook, const FrameHookList& plugins, EngineLog log,
                       PlanarHookHandler planarHook = nullptr);

    // The picture to go on with: `decoded` itself when nothing is to be done, else the prepared copy,
    // valid until the next call. `time` (µs) and `frameNumber` go to the hook and the plug-ins.
    const AVFrame& Prepare(const AVFrame& decoded, std::int64_t time, int frameNumber);

private:
    // Fills the prepared picture from `decoded`; false when no buffer could be had.
    bool Fill(const AVFrame& decoded);
    bool CopyToBuffer(const AVFrame& decoded);
    void RunPlugins(AVFrame& picture, std::int64_t time) const;

    bool deinterlace_;
    CustomHookRunner hook_;
    const FrameHookList& plugins_;
    EngineLog log_;
    Deinterlacer deinterlacer_;
    FramePtr prepared_;
    FramePtr deinterlaced_;
};

} // namespace varno
