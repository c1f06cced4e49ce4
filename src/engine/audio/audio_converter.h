// Brings decoded audio to the encoder's channels, rate and sample format. A resampler serves when the
// rate or the channel count differs, or when drift compensation may have to stretch the timeline; a
// plain sample-format conversion when only the format differs; blocks already in the encoder's form
// pass as they are.
#pragma once

#include "engine/audio/sample_buffer.h"
#include "media/av_handles.h"

#include <cstdint>

struct AVCodecContext;
struct AVFrame;

namespace varno {

struct SampleSpan
{
    const std::uint8_t* const* Planes = nullptr;
    int Count = 0; // samples per channel; -1 when the conversion failed
};

class AudioConverter
{
public:
    AudioConverter(const AVCodecContext& encoder, bool compensatesDrift);
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // Whether the conversion in place was built for blocks in `block`'s sample format, rate and channels.
    bool Fits(const AVFrame& block) const;
    // Builds the conversion for blocks like `block` (Drain the old one first to keep what it holds).
    // Throws FFmpegException "Can not resample ..." or "Cannot convert ... sample format ...".
    void Fit(const AVFrame& block);

    // `count` samples in the fitted form, converted. The result stays valid until the next call.
    SampleSpan Convert(const std::uint8_t* const* planes, int count);
    // The samples the resampler's filter still holds back, a part at a time; Count 0 once all came out.
    SampleSpan Drain();
    // The samples held back, counted at the encoder's rate.
    std::int64_t Delay() const;
    // Spreads `samples` more (or, negative, fewer) output samples over the next `distance` ones.
    void Compensate(int samples, int distance);

    int SourceRate() const { return sourceRate_; }
    int SourceChannels() const { return sourceChannels_; }
    AVSampleFormat SourceFormat() const { return sourceFormat_; }

private:
    void Release();

    const AVCodecContext& encoder_;
    const bool compensatesDrift_;
    AVSampleFormat sourceFormat_ = AV_SAMPLE_FMT_NONE;
    int sourceRate_ = 0;
    int sourceChannels_ = 0;
    ResamplerPtr resampler_;
    SampleBuffer output_;
};

} // namespace varno
