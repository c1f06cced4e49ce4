// The application's per-frame hook: each picture goes to the handler as the task's 24-bit bitmap and,
// when the handler keeps Update set, the bitmap is written back into the picture. A handler that asks to
// stop, or a picture that cannot make the trip, switches the hook off for the rest of the task.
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
    CustomHookRunner(CustomHookHandler handler, EngineLog log);

    bool On() const { return static_cast<bool>(handler_); }

    // Calls the handler for `picture` (the caller's own, writable buffer), which changes in place when
    // the handler updates the bitmap. An exception from the handler is logged and leaves the picture
    // as it was.
    void Run(AVFrame& picture, std::int64_t time, int frameNumber);

private:
    void WriteBack(AVFrame& picture);
    void SwitchOff() { handler_ = nullptr; }

    CustomHookHandler handler_;
    EngineLog log_;
    BitmapConverter converter_;
};

} // namespace varno
