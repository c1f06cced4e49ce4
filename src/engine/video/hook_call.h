// The application's per-frame hook as the engine calls it.
#pragma once

#include "media/bitmap.h"

#include <cstdint>
#include <functional>

namespace varno {

// One call of the per-frame hook: the picture as a 24-bit bitmap, its time and the decoded-frame
// counter. The handler holds the bitmap's canvas lock while it draws (the engine does not take it). The
// handler clears Update to leave the picture as it was, and sets StopHook to be called no more for this task.
struct EngineHookCall
{
    Bitmap* Picture = nullptr;
    std::int64_t PTS = 0; // µs
    int FrameNumber = 0;
    bool Update = true;
    bool StopHook = false;
};

using CustomHookHandler = std::function<void(EngineHookCall& call)>;

} // namespace varno
