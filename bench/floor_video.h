// The floor's video stage: each decoded picture scaled (bicubic) to the encoder's size and format when
// they differ, numbered in the encoder's time base, encoded and written.
#pragma once

#include "media/av_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include "floor_output.h"

namespace varno::bench {

class FloorVideo
{
public:
    FloorVideo(const FloorOutput& output, int sourceWidth, int sourceHeight, int sourceFormat);

    void Encode(const AVFrame& decoded);
    void Finish();

private:
    FloorOutput output_;
    ScalerPtr scaler_;
    FramePtr picture_;
    std::int64_t next_ = 0;
};

} // namespace varno::bench
