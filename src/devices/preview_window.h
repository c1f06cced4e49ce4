// The floating window that shows a task's encoded pictures. The windows supply it; the component
// makes, feeds and frees it on the main thread.
#pragma once

#include "media/bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace varno {

class PreviewWindow
{
public:
    virtual ~PreviewWindow() = default;
    // Shows the picture with its time as the caption; false once the user has closed the window.
    virtual bool ShowFrame(const Bitmap& picture, int frameNumber, std::int64_t pts) = 0;
};

using PreviewWindowFactory = std::function<std::unique_ptr<PreviewWindow>()>;

} // namespace varno
