// The text watermark: its lines drawn with its font onto the frame, without a background box.
#pragma once

#include "media/bitmap.h"
#include "render/frame_edits.h"

#include <QFont>
#include <string>

namespace varno {

// The Qt font for a watermark font: its name matched to an installed font (the system's sans font when
// there is no such font or no name), its size in points of a 96-dpi display as a pixel size (12 points = 16
// pixels), and its style bits.
QFont WatermarkQFont(const WatermarkFont& font);

// Draws `text` (UTF-8) once with its cell's top-left corner at frame pixel (x, y), in the font's
// colour; a line break starts a new line below, at the same x. Characters the font lacks come from
// another installed font that has them. What falls outside the frame is cut. Fonts need a running Qt GUI
// application: without one (a program with no windows) nothing is drawn.
void DrawWatermarkText(Bitmap& frame, const std::string& text, const WatermarkFont& font, int x, int y);

} // namespace varno
