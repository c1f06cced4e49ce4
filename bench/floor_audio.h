// The floor's audio stage: decoded samples resampled and converted with swresample (with the engine's
// resampling filter, so both sides pay for the same filter), cut into the encoder's frames through a
// FIFO, encoded and written.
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

#include <memory>

struct AVAudioFifo;
struct SwrContext;

namespace varno::bench {

class FloorAudio
{
public:
    explicit FloorAudio(const FloorOutput& output);
    ~FloorAudio();
    FloorAudio(const FloorAudio&) = delete;
    FloorAudio& operator=(const FloorAudio&) = delete;

    void Encode(const AVFrame& decoded);
    // The resampler's tail and the last, possibly short, frame; then the encoder's own delay.
    void Finish();

private:
    void Start(const AVFrame& decoded);
    void Convert(const std::uint8_t** planes, int count);
    void EncodeFrames(int minimum);

    FloorOutput output_;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    std::uint8_t** converted_ = nullptr;
    int capacity_ = 0;
    FramePtr frame_;
    std::int64_t next_ = 0;
};

} // namespace varno::bench
