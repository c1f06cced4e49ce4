// Reading the image file of an image layer.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

namespace varno {

// The file's image prepared for blending onto pictures of size `frame`: 24-bit BGR, or 32-bit ARGB with
// straight (not premultiplied) alpha when the image has an alpha channel. An image larger than the
// picture either way is shrunk to fit inside it, keeping its proportions: whatever lay beyond the
// picture could never show, and a huge image kept at full size would cost its memory for nothing. A
// null image when the file cannot be read as an image.
QImage ReadWatermarkImage(const std::string& path, QSize frame);

// Whether the file can be read as an image at all.
bool CanReadWatermarkImage(const std::string& path);

} // namespace varno
