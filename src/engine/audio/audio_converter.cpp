/*
 * Wraps libswresample to bring decoded blocks to the encoder's sample format, rate and channel
 * layout. Fit builds a resampler for one source form, or none when nothing needs changing, and
 * records that form. Fits tells whether a later block still matches it. Convert, Drain and Delay
 * work on the resampler built last; without one, Convert hands the input planes back unchanged.
 * Converted samples land in one output buffer that each Convert and Drain call reuses.
 */
#include "engine/audio/audio_converter.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/error_text.h"
#include "media/text_printf.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace varno {

namespace {

// av_get_sample_fmt_name gives null for formats it does not know; "none" keeps the error text
// printable.
const char* FormatName(AVSampleFormat format)
{
    const char* name = av_get_sample_fmt_name(format);
    return name != nullptr ? name : "none";
}

// `layout` when it names `channels` channels in a known order, else the usual layout of that many.
AVChannelLayout UsableLayout(const AVChannelLayout& layout, int channels)
{
    AVChannelLayout result{};
    // A layout with another channel count, with an unspecified order, or one that fails to copy is
    // replaced by the default layout for `channels`.
    if (layout.nb_channels != channels || layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av_channel_layout_copy(&result, &layout) < 0)
        av_channel_layout_default(&result, channels);
    return result;
}

// Frees the layout's allocation when the scope ends, including when Fit throws.
struct LayoutHolder
{
    ~LayoutHolder() { av_channel_layout_uninit(&layout); }
    AVChannelLayout layout;
};

} // namespace

AudioConverter::AudioConverter(const AVCodecContext& encoder, bool compensatesDrift)
    : encoder_(encoder), compensatesDrift_(compensatesDrift)
{
}

AudioConverter::~AudioConverter()
{
    Release();
}

// Drops the resampler and clears the recorded source form, so Fits fails for any real block until
// Fit succeeds again.
void AudioConverter::Release()
{
    resampler_.reset();
    sourceFormat_ = AV_SAMPLE_FMT_NONE;
    sourceRate_ = 0;
    sourceChannels_ = 0;
}

bool AudioConverter::Fits(const AVFrame& block) const
{
    // Only format, rate and channel count are compared; a block with a different layout but the
    // same channel count still fits.
    return block.format == sourceFormat_ && block.sample_rate == sourceRate_ &&
           block.ch_layout.nb_channels == sourceChannels_;
}

void AudioConverter::Fit(const AVFrame& block)
{
    Release();
    const auto format = static_cast<AVSampleFormat>(block.format);
    const int channels = block.ch_layout.nb_channels;
    const int targetChannels = encoder_.ch_layout.nb_channels;
    // Drift compensation forces the resampler even when rate and channels match, for example 48000
    // Hz stereo to 48000 Hz stereo.
    const bool resample =
        block.sample_rate != encoder_.sample_rate || channels != targetChannels || compensatesDrift_;
    // With nothing to change, no resampler is built and Convert passes blocks through.
    if (resample || format != encoder_.sample_fmt) {
        // With equal channel counts both sides get the encoder's layout: the channels are taken over in
        // order, never remixed.
        LayoutHolder target{UsableLayout(encoder_.ch_layout, targetChannels)};
        LayoutHolder source{channels == targetChannels ? UsableLayout(encoder_.ch_layout, channels)
                                                       : UsableLayout(block.ch_layout, channels)};
        SwrContext* resampler = nullptr;
        int result =
            swr_alloc_set_opts2(&resampler, &target.layout, encoder_.sample_fmt, encoder_.sample_rate,
                                &source.layout, format, block.sample_rate, 0, nullptr);
        // The pointer takes ownership at once, so the context is freed even when swr_init fails
        // and Fit throws.
        resampler_.reset(resampler);
        if (result >= 0 && resample) {
            // The quality options are set only when the rate or channels change or compensation is
            // on; a plain format conversion keeps the library's defaults.
            av_opt_set_int(resampler_.get(), "filter_size", 16, 0);
            av_opt_set_int(resampler_.get(), "phase_shift", 10, 0);
            av_opt_set_int(resampler_.get(), "linear_interp", 0, 0);
            av_opt_set_double(resampler_.get(), "cutoff", 0.8, 0);
            // Compensation needs the resampling engine even at equal rates.
            if (compensatesDrift_)
                av_opt_set_int(resampler_.get(), "flags", SWR_FLAG_RESAMPLE, 0);
        }
        if (result >= 0)
            result = swr_init(resampler_.get());
        // The error names the resampling when rate, channels or compensation required it, and
        // otherwise the format conversion.
        if (result < 0) {
            resampler_.reset();
            if (resample) {
                throw FFmpegException(
                    FormatText("Can not resample %d channels @ %d Hz to %d channels @ %d Hz", channels,
                               block.sample_rate, targetChannels, encoder_.sample_rate));
            }
            throw FFmpegException(FormatText("Cannot convert %s sample format to %s sample format",
                                             FormatName(format), FormatName(encoder_.sample_fmt)));
        }
    }
    // The source form is recorded only after success; a throw leaves it as Release cleared it.
    sourceFormat_ = format;
    sourceRate_ = block.sample_rate;
    sourceChannels_ = channels;
}

SampleSpan AudioConverter::Convert(const std::uint8_t* const* planes, int count)
{
    if (resampler_ == nullptr)
        return {planes, count};
    // Room for the rate change, twice over, and for what the filter held back or compensation adds.
    std::int64_t room = (static_cast<std::int64_t>(count) * encoder_.sample_rate + sourceRate_) / sourceRate_;
    room = 2 * room + 10000;
    output_.Reserve(encoder_.sample_fmt, encoder_.ch_layout.nb_channels, room);
    const int converted =
        swr_convert(resampler_.get(), const_cast<std::uint8_t**>(output_.Planes()), static_cast<int>(room),
                    const_cast<const std::uint8_t**>(planes), count);
    // A negative swr_convert result becomes Count -1, which callers read as a failed conversion.
    return {output_.Planes(), converted < 0 ? -1 : converted};
}

SampleSpan AudioConverter::Drain()
{
    if (resampler_ == nullptr)
        return {};
    // With zero new input, swr_get_out_samples bounds what the resampler still holds; zero or less
    // means there is nothing to drain.
    const int held = swr_get_out_samples(resampler_.get(), 0);
    if (held <= 0)
        return {};
    output_.Reserve(encoder_.sample_fmt, encoder_.ch_layout.nb_channels, held);
    const int drained =
        swr_convert(resampler_.get(), const_cast<std::uint8_t**>(output_.Planes()), held, nullptr, 0);
    // A failed drain reads as empty, so the callers' drain loops end.
    return {output_.Planes(), drained < 0 ? 0 : drained};
}

std::int64_t AudioConverter::Delay() const
{
    // The base passed is the encoder's rate, so the delay comes back in output samples; it is 0
    // when blocks pass through.
    return resampler_ != nullptr ? swr_get_delay(resampler_.get(), encoder_.sample_rate) : 0;
}

void AudioConverter::Compensate(int samples, int distance)
{
    // Without a resampler there is nothing to stretch, so this case throws just like a rejected
    // swr_set_compensation.
    const int result = resampler_ != nullptr ? swr_set_compensation(resampler_.get(), samples, distance) : -1;
    if (result < 0)
        throw FFmpegException(FormatErrorText("swr_set_compensation()", result));
}

} // namespace varno
