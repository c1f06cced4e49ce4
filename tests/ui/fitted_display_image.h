// A finished picture for a display surface made from a bitmap: the bitmap fitted, keeping its shape,
// into the middle of the display area. The editing previews show a re-rendered picture with it while
// their player is paused.
#pragma once

#include "devices/display_surface.h"
#include "media/bitmap.h"

#include <memory>

namespace varno::ui {

// Null when the bitmap or the area is empty.
std::shared_ptr<DisplayImage> FittedDisplayImage(const Bitmap& picture, int areaWidth, int areaHeight);

} // namespace varno::ui
