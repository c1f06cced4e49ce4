// The pictures of a media file's first video stream as an independent decoder gives them, for tests
// that compare what a conversion wrote pixel by pixel.
#pragma once

#include "engine/av_handles.h"

#include <string>
#include <vector>

namespace varno::test {

// Every picture in file order with its properties, converted to `format` when the stream has another.
std::vector<FramePtr> DecodeVideoFile(const std::string& path, AVPixelFormat format = AV_PIX_FMT_YUV420P);

// Whether two pictures of one shape hold the same bytes in every plane.
bool SamePixels(const AVFrame& first, const AVFrame& second);

// The three bytes of a packed 24-bit picture at (x, y).
struct Colour
{
    int B = 0, G = 0, R = 0;
};
Colour PixelAt(const AVFrame& picture, int x, int y);

// 10 log10(255² / mean squared error) over one plane of two 8-bit pictures of one shape.
double PlanePsnr(const AVFrame& first, const AVFrame& second, int plane);

} // namespace varno::test
