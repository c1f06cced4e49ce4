// The records the conversion component hands to the application with its events.
#pragma once

#include "media/bitmap.h"
#include "media/picture_planes.h"

#include <cstdint>
#include <string>

namespace varno {

// ProgressInfo::FileIndex of the final report of a task.
inline constexpr int kFinalReportFileIndex = -1;
// TerminateInfo::TaskIndex of the event that follows the end of every task.
inline constexpr int kAllTasksDone = -1;

// Worker thread priorities, in the order the settings store them.
enum class WorkerPriority
{
    Idle,
    Normal,
    Lower,
    Lowest
};

struct ProgressInfo
{
    int TaskIndex = 0;
    int FileIndex = 0; // kFinalReportFileIndex in the final report of a task
    int Frame = 0;
    int FPS = 0;
    float Quality = 0;
    float BitRate = 0;
    std::int64_t CurrentSize = 0;
    std::int64_t CurrentDuration = 0; // µs
    std::int64_t TotalDuration = -1;  // µs
};

struct TerminateInfo
{
    int TaskIndex = 0; // kAllTasksDone: every task is done
    bool Finished = false;
    bool Exception = false;
    std::string ExceptionMsg;
};

struct PreviewInfo
{
    int TaskIndex = 0;
    varno::Bitmap* Bitmap = nullptr;
    int FrameNumber = 0;
    std::int64_t PTS = 0; // µs
};

// The per-frame hook's first stage: the decoded picture's own planes, drawn on in place. The handler
// clears NeedsBitmap when the picture needs no OnCustomHook call, which spares it the trip to a bitmap
// and back.
struct PlanarHookInfo
{
    int TaskIndex = 0;
    PicturePlanes Planes;
    int FrameNumber = 0;
    std::int64_t PTS = 0; // µs
    bool NeedsBitmap = true;
};

struct HookInfo
{
    int TaskIndex = 0;
    varno::Bitmap* Bitmap = nullptr;
    int FrameNumber = 0;
    std::int64_t PTS = 0; // µs
    bool Update = true;
    bool StopHook = false;
};

} // namespace varno
