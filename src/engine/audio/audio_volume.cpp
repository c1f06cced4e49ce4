// The volume rule of the audio path, for every sample format a decoder may deliver.
#include "engine/audio/audio_path.h"
#include "engine/options/engine_settings.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/error_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace varno {

namespace {

// Signed 128-bit type, so the product of a 64-bit sample and the volume stays in range before the
// shift and the clamp.
__extension__ typedef __int128 Int128;

// (s * volume + 128) >> 8 around the format's silence value, clamped to the format's range.
template <typename Sample, typename Wide>
void ScaleIntegers(std::uint8_t* plane, std::size_t count, int volume, Wide silence)
{
    auto* samples = reinterpret_cast<Sample*>(plane);
    const Wide low = std::numeric_limits<Sample>::min();
    const Wide high = std::numeric_limits<Sample>::max();
    for (std::size_t i = 0; i < count; ++i) {
        // S16 sample 1000 at volume 512 gives (512000 + 128) >> 8 = 2000; 30000 would give 60000,
        // clamped to 32767. U8 sample 200 at volume 128 gives ((72 * 128 + 128) >> 8) + 128 = 36 +
        // 128 = 164.
        const Wide scaled = ((static_cast<Wide>(samples[i]) - silence) * volume + 128) >> 8;
        samples[i] = static_cast<Sample>(std::clamp<Wide>(scaled + silence, low, high));
    }
}

// Full scale is ±1 for floating-point samples; the gain clips there as it does for integers.
template <typename Sample>
void ScaleFloats(std::uint8_t* plane, std::size_t count, int volume)
{
    auto* samples = reinterpret_cast<Sample*>(plane);
    // The gain is the volume relative to the neutral volume, so the neutral value gives a gain of
    // 1.
    const Sample gain = static_cast<Sample>(volume) / kNeutralVolume;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::clamp<Sample>(samples[i] * gain, -1, 1);
}

// Callers pass the packed form of the format, so planar and interleaved layouts share one case;
// formats not listed are left unchanged.
void ScalePlane(AVSampleFormat packedFormat, std::uint8_t* plane, std::size_t count, int volume)
{
    switch (packedFormat) {
    case AV_SAMPLE_FMT_U8:
        return ScaleIntegers<std::uint8_t, std::int64_t>(plane, count, volume, 128);
    case AV_SAMPLE_FMT_S16:
        return ScaleIntegers<std::int16_t, std::int64_t>(plane, count, volume, 0);
    case AV_SAMPLE_FMT_S32:
        return ScaleIntegers<std::int32_t, std::int64_t>(plane, count, volume, 0);
    case AV_SAMPLE_FMT_S64:
        return ScaleIntegers<std::int64_t, Int128>(plane, count, volume, 0);
    case AV_SAMPLE_FMT_FLT:
        return ScaleFloats<float>(plane, count, volume);
    case AV_SAMPLE_FMT_DBL:
        return ScaleFloats<double>(plane, count, volume);
    default:
        return;
    }
}

} // namespace

void ScaleVolume(AVFrame& block, int volume)
{
    // Nothing is done for the neutral volume or an empty block, not even making it writable.
    if (volume == kNeutralVolume || block.nb_samples <= 0)
        return;
    // A reference-counted block may share its data with other frames; av_frame_make_writable gives
    // it a private copy first so the scaling changes only this block.
    if (block.buf[0] != nullptr) {
        const int result = av_frame_make_writable(&block);
        if (result < 0)
            throw FFmpegException(FormatErrorText("av_frame_make_writable()", result));
    }
    const auto format = static_cast<AVSampleFormat>(block.format);
    const int channels = block.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const int planes = planar ? channels : 1;
    // Planar: one plane per channel of nb_samples values. Interleaved: one plane of nb_samples *
    // channels values, e.g. 1024 stereo S16 samples give one plane of 2048 values, S16P two planes
    // of 1024.
    const std::size_t count = static_cast<std::size_t>(block.nb_samples) * (planar ? 1 : channels);
    for (int plane = 0; plane < planes; ++plane)
        ScalePlane(av_get_packed_sample_fmt(format), block.extended_data[plane], count, volume);
}

} // namespace varno
