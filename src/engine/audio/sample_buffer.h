// A block of audio samples in one sample format, grown on demand and never shrunk, so the audio path
// reuses the same memory for every block.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace varno {

class SampleBuffer
{
public:
    SampleBuffer() = default;
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Makes room for `samples` samples of `channels` channels in `format`. True when new memory was
    // taken (the old contents are gone). Throws FFmpegException "Buffer sizes too large in do_audio_out"
    // past the libraries' size limit, "Out of memory in do_audio_out" when allocation fails.
    bool Reserve(AVSampleFormat format, int channels, std::int64_t samples);

    // One pointer per plane (one in all for interleaved formats).
    std::uint8_t* const* Planes() const { return planes_.data(); }

private:
    std::vector<std::uint8_t*> planes_;
    AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
    int channels_ = 0;
    std::int64_t capacity_ = 0;
};

// Pointers to the samples at `planes` from sample `first` on, one per plane.
std::vector<const std::uint8_t*> PlanesFrom(const std::uint8_t* const* planes, AVSampleFormat format,
                                            int channels, int first);

} // namespace varno
