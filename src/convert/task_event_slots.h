// What a running task leaves for the main thread: its latest progress report and its latest preview
// picture. A slot keeps only the newest value, and one call posted to the main thread fetches it, so a
// main thread that falls behind gets the newest state instead of a backlog, and the worker never waits.
#pragma once

#include "convert/convert_events.h"
#include "devices/preview_window.h"
#include "media/bitmap.h"
#include "media/bitmap_converter.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace varno {

enum class PreviewKind : int
{
    Window = 1,
    Bitmap = 2
};

constexpr int KindBit(PreviewKind kind)
{
    return static_cast<int>(kind);
}

struct TaskEventSlots
{
    // Which previews the task gives (KindBit of each PreviewKind); the setters and a failed conversion change
    // it.
    std::atomic<int> PreviewKinds{0};

    // The worker's side.
    BitmapConverter Converter;
    std::int64_t LastPreview = std::numeric_limits<std::int64_t>::min() / 2;

    // Shared, under Lock; a "waiting" value has a call on its way to the main thread.
    std::mutex Lock;
    ProgressInfo Progress;
    bool ProgressWaiting = false;
    Bitmap Picture;
    int FrameNumber = 0;
    std::int64_t PTS = 0;
    bool PictureWaiting = false;

    // The main thread's side: the picture being shown and the task's floating window.
    Bitmap Shown;
    std::unique_ptr<PreviewWindow> Window;
};

} // namespace varno
