// The encoding end of an audio output stream: samples in the encoder's form wait in a FIFO until a
// whole encoder frame is there (codecs of variable frame size take whatever arrived), are encoded and
// the packets written. It keeps the stream's synchronisation counter: the time of the next sample
// handed to the encoder, in samples at the encoder's rate.
#pragma once

#include "engine/transcode/transcode_types.h"
#include "media/av_handles.h"

#include <cstdint>
#include <memory>

struct AVAudioFifo;
struct AVStream;

namespace varno {

class AudioFrameEncoder
{
public:
    // Throws FFmpegException "av_fifo_alloc fail" when the FIFO cannot be had.
    AudioFrameEncoder(AVCodecContext* encoder, AVStream* stream, PacketWriter write, TranscodeTotals& totals);
    AudioFrameEncoder(const AudioFrameEncoder&) = delete;
    AudioFrameEncoder& operator=(const AudioFrameEncoder&) = delete;

    // Appends `count` samples and encodes every whole frame. Throws FFmpegException "av_fifo_realloc2()
    // failed" or "Audio encoding failed".
    void Push(const std::uint8_t* const* planes, int count);
    // Encodes what is left as a last frame (padded with silence unless the encoder takes a short one),
    // then drains the encoder. Nothing happens on a second call.
    void Finish();

    // Samples waiting for a whole frame.
    int Waiting() const;
    std::int64_t SyncCounter() const { return syncCounter_; }
    void SetSyncCounter(std::int64_t samples) { syncCounter_ = samples; }

private:
    void EncodeFromFifo(int take, int frameSamples);
    void Send(const AVFrame* frame);

    AVCodecContext* encoder_; // borrowed: the output stream owns it and outlives this
    AVStream* stream_;
    PacketWriter write_;
    TranscodeTotals& totals_;
    AudioFifoPtr fifo_;
    FramePtr frame_;
    PacketPtr packet_;
    int frameSize_ = 0; // 0: any size
    std::int64_t syncCounter_ = 0;
    std::int64_t nextPts_ = INT64_MIN;
    bool finished_ = false;
};

} // namespace varno
