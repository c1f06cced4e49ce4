// The filter chain of one video output: the engine's crop bands, a scale to the encoder's size when the
// cropped pictures differ from it, then the user's filter text, ending in the encoder's pixel format.
// The pictures it hands out are what the encoder gets, so the encoder takes its size from here.
#pragma once

#include "engine/video/picture_crop.h"
#include "engine/video/picture_filter_graph.h"
#include "media/av_handles.h"

#include <cstdint>
#include <string>

namespace varno {

struct VideoChain
{
    CropBands Bands;
    int Width = 0; // the encoder's size before the chain, which the built-in scale aims at
    int Height = 0;
    int PixelFormat = -1; // the encoder's
    int ScalerFlags = 4;
    std::string Text;
};

class VideoFilterGraph
{
public:
    // Builds the chain for pictures of `source`. Throws FFmpegException "Error opening filters: "
    // followed by the library's reason, or "Error opening filters!" when there is none.
    VideoFilterGraph(const PictureSource& source, const VideoChain& chain);

    // The size and aspect of the pictures the chain hands out.
    int Width() const { return graph_.Width(); }
    int Height() const { return graph_.Height(); }
    AVRational SampleAspectRatio() const { return graph_.SampleAspectRatio(); }

    // Feeds one picture at `time` (µs); nullptr ends the pictures. A picture of another size or pixel
    // format than the chain was built for gets a chain of its own, with the bands in proportion and the
    // same scale target. Throws FFmpegException.
    void Push(const AVFrame* picture, std::int64_t time);
    // Takes the next finished picture into `picture` (blank) with its time in µs (or `fallbackTime`
    // when it has none); false when no picture is ready.
    bool Pull(AVFrame& picture, std::int64_t fallbackTime, std::int64_t& time);

private:
    void Build(const PictureSource& source);

    VideoChain chain_;
    PictureSource first_;
    PictureFilterGraph graph_;
    FramePtr timed_; // the picture being pushed, with its time in the source's time base
    bool ended_ = false;
};

} // namespace varno
