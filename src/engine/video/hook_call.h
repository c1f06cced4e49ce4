// The application's per-frame hook as the engine calls it.
#pragma once

#include "media/bitmap.h"
#include "media/picture_planes.h"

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

// The per-frame hook's first stage: the picture's own planes, to draw on in place before (or instead of)
// the bitmap stage. The handler clears NeedsBitmap when it has done all there is to do on this picture, so
// that the picture is not turned into a bitmap and back.
struct EnginePlanarCall
{
    PicturePlanes Picture;
    std::int64_t PTS = 0; // µs
    int FrameNumber = 0;
    bool NeedsBitmap = true;
};

using PlanarHookHandler = std::function<void(EnginePlanarCall& call)>;

} // namespace varno
