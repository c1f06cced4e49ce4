// The application's per-frame hook: each picture goes first to the planar handler, if there is one, with
// its own planes; then, unless that handler found the bitmap stage needless for it, to the handler as the
// task's 24-bit bitmap and, when the handler keeps Update set, the bitmap is written back into the
// picture. A handler that asks to stop, or a picture that cannot make the trip, switches the bitmap stage
// off for the rest of the task.
#pragma once

#include "engine/transcode/transcode_types.h"
#include "engine/video/hook_call.h"
#include "media/bitmap_converter.h"

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
}

namespace varno {

class CustomHookRunner
{
public:
    CustomHookRunner(CustomHookHandler handler, EngineLog log, PlanarHookHandler planar = nullptr);

    bool On() const { return static_cast<bool>(handler_) || static_cast<bool>(planar_); }

    // Calls the handlers for `picture` (the caller's own, writable buffer), which changes in place. An
    // exception from the bitmap handler is logged and leaves the picture as the planar stage left it; one
    // from the planar handler is logged and the bitmap stage follows.
    void Run(AVFrame& picture, std::int64_t time, int frameNumber);

private:
    // True when the bitmap stage is still to run for `picture`.
    bool RunPlanar(AVFrame& picture, std::int64_t time, int frameNumber);
    void WriteBack(AVFrame& picture);
    void SwitchOff() { handler_ = nullptr; }

    CustomHookHandler handler_;
    PlanarHookHandler planar_;
    EngineLog log_;
    BitmapConverter converter_;
};

} // namespace varno
