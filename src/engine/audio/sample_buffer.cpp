/*
 * Keeps one reusable block of audio samples that Reserve replaces only when the sample format or
 * channel count changes or the needed size outgrows it, and computes per-plane pointers into
 * sample data from a given sample on. Each block comes from a single av_samples_alloc call, so
 * only the first plane pointer is freed.
 */
#include "engine/audio/sample_buffer.h"

#include "engine/transcode/ffmpeg_exception.h"

#include <algorithm>
#include <climits>

extern "C" {
#include <libavutil/mem.h>
}

namespace varno {

SampleBuffer::~SampleBuffer()
{
    // planes_[0] holds the single allocation; the other plane pointers point into it.
    if (!planes_.empty())
        av_freep(&planes_[0]);
}

bool SampleBuffer::Reserve(AVSampleFormat format, int channels, std::int64_t samples)
{
    // The block is kept, with its contents, when the format and channel count match and it is big
    // enough.
    if (format == format_ && channels == channels_ && samples <= capacity_)
        return false;
    // A request for zero samples still allocates one sample.
    samples = std::max<std::int64_t>(samples, 1);
    const std::int64_t bytes = samples * av_get_bytes_per_sample(format) * channels;
    // The library takes sample and byte counts as int, so larger sizes are refused before any
    // memory is touched.
    if (samples > INT_MAX || bytes > INT_MAX ||
        av_samples_get_buffer_size(nullptr, channels, static_cast<int>(samples), format, 0) < 0)
        throw FFmpegException("Buffer sizes too large in do_audio_out");
    if (!planes_.empty())
        av_freep(&planes_[0]);
    // Capacity is cleared before allocating, so a failed allocation leaves no claimed room.
    capacity_ = 0;
    planes_.assign(av_sample_fmt_is_planar(format) ? channels : 1, nullptr);
    if (av_samples_alloc(planes_.data(), nullptr, channels, static_cast<int>(samples), format, 0) < 0)
        throw FFmpegException("Out of memory in do_audio_out");
    format_ = format;
    channels_ = channels;
    capacity_ = samples;
    return true;
}

std::vector<const std::uint8_t*> PlanesFrom(const std::uint8_t* const* planes, AVSampleFormat format,
                                            int channels, int first)
{
    const bool planar = av_sample_fmt_is_planar(format);
    // For S16 stereo interleaved with first = 100: 100 * 2 bytes * 2 channels = 400 bytes into the
    // single plane; planar S16 gives 200 bytes into each channel's plane.
    const std::int64_t offset =
        static_cast<std::int64_t>(first) * av_get_bytes_per_sample(format) * (planar ? 1 : channels);
    std::vector<const std::uint8_t*> result(planar ? channels : 1);
    for (std::size_t plane = 0; plane < result.size(); ++plane)
        result[plane] = planes[plane] + offset;
    return result;
}

} // namespace varno
