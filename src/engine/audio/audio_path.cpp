/*
 * Carries decoded audio blocks through an AudioConverter into an AudioFrameEncoder while keeping
 * the audio timeline in step with the sync times the caller gives. EncodeBlock checks the block
 * and refits the converter when the source form changes. It then either synchronises, by trimming
 * leading samples, inserting silence or asking for drift compensation, or simply resets the sync
 * counter, and feeds the rest. Positions are compared at the encoder's rate, as the encoder's sync
 * counter plus the samples still waiting. FillUntil pads with silence up to an end time, and Flush
 * drains the resampler and finishes the encoder.
 */
#include "engine/audio/audio_path.h"

#include "engine/audio/audio_converter.h"
#include "engine/audio/audio_frame_encoder.h"
#include "engine/audio/sample_buffer.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/text_printf.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace varno {

// Everything the path holds lives here, behind the pointer, so the header needs no converter or
// encoder types.
struct AudioPath::State
{
    State(AVCodecContext* encoder, AVStream* stream, const AudioPathSettings& pathSettings,
          EngineLog engineLog, PacketWriter write, TranscodeTotals& totals)
        : settings(pathSettings), log(std::move(engineLog)), rate(encoder->sample_rate),
          converter(*encoder, pathSettings.SyncMethod > 1), output(encoder, stream, std::move(write), totals)
    {
    }

    void Fit(const AVFrame& block);
    // False when the whole block was discarded.
    bool Synchronise(const AVFrame& block, double syncTime, bool atStart, int& skip);
    void InsertSilence(std::int64_t samples);
    void Feed(const std::uint8_t* const* planes, int count);
    void Drain();
    void Log(const std::string& message);
    // Samples converted or on their way, not yet handed to the encoder.
    std::int64_t Waiting() const { return output.Waiting() + converter.Delay(); }

    const AudioPathSettings settings;
    const EngineLog log;
    const int rate;
    AudioConverter converter;
    AudioFrameEncoder output;
    SampleBuffer silence;
};

void AudioPath::State::Log(const std::string& message)
{
    if (log)
        log(LogLevel::Verbose, message);
}

void AudioPath::State::Fit(const AVFrame& block)
{
    // When the source form changes, the old resampler is drained first, so the samples it holds
    // reach the encoder before the new one is built.
    if (converter.Fits(block))
        return;
    Drain();
    converter.Fit(block);
}

void AudioPath::State::Drain()
{
    for (SampleSpan held = converter.Drain(); held.Count > 0; held = converter.Drain())
        output.Push(held.Planes, held.Count);
}

bool AudioPath::State::Synchronise(const AVFrame& block, double syncTime, bool atStart, int& skip)
{
    // A positive delta means the audio is behind syncTime. For example, 2.0 s at 48000 Hz is
    // 96000; with the counter at 95000 and 400 samples waiting, delta is 600.
    const double delta = syncTime * rate - static_cast<double>(output.SyncCounter() + Waiting());
    // Offsets within 50 samples are left alone.
    if (std::fabs(delta) <= 50)
        return true;
    // At the start, or beyond DriftThreshold seconds, the gap is closed at once and converted to
    // the block's own rate: a delta of 600 at 48000 Hz becomes 551 samples for a 44100 Hz block.
    if (atStart || std::fabs(delta) > settings.DriftThreshold * rate) {
        const auto sourceDelta = static_cast<std::int64_t>(delta * block.sample_rate / rate);
        if (sourceDelta < 0) {
            // No more than the block holds can be skipped; skipping the whole block drops it.
            skip = static_cast<int>(std::min<std::int64_t>(-sourceDelta, block.nb_samples));
            if (settings.Verbose > 2)
                Log(FormatText("discarding %d audio samples", static_cast<int>(-delta)));
            if (skip == block.nb_samples)
                return false;
        } else {
            InsertSilence(sourceDelta);
            if (settings.Verbose > 2)
                Log(FormatText("adding %d audio samples of silence", static_cast<int>(delta)));
        }
        return true;
    }
    // Smaller drift with SyncMethod above 1 is spread over one second of output, at most
    // SyncMethod samples at a time: a delta of 600 with SyncMethod 100 asks for 100 samples over
    // 48000.
    if (settings.SyncMethod > 1) {
        const int limit = settings.SyncMethod;
        const int compensation = static_cast<int>(std::clamp<double>(std::trunc(delta), -limit, limit));
        if (settings.Verbose > 2) {
            Log(FormatText("compensating audio timestamp drift:%f compensation:%d in:%d", delta, compensation,
                           rate));
        }
        converter.Compensate(compensation, rate);
    }
    return true;
}

void AudioPath::State::InsertSilence(std::int64_t samples)
{
    if (samples <= 0)
        return;
    // A second at a time, so a long gap never needs one huge buffer.
    const AVSampleFormat format = converter.SourceFormat();
    const int channels = converter.SourceChannels();
    // The silence is built in the source form because it passes through the converter like decoded
    // samples.
    const int chunk = static_cast<int>(std::min<std::int64_t>(samples, converter.SourceRate()));
    if (silence.Reserve(format, channels, chunk))
        av_samples_set_silence(const_cast<std::uint8_t**>(silence.Planes()), 0, chunk, channels, format);
    // Fed in chunks: 100000 samples at 44100 Hz go out as 44100, 44100 and 11800.
    for (std::int64_t left = samples; left > 0; left -= chunk)
        Feed(silence.Planes(), static_cast<int>(std::min<std::int64_t>(left, chunk)));
}

void AudioPath::State::Feed(const std::uint8_t* const* planes, int count)
{
    const SampleSpan converted = converter.Convert(planes, count);
    // A failed conversion throws when ExitOnError is set; otherwise it is logged and the block's
    // samples are lost.
    if (converted.Count < 0) {
        if (settings.ExitOnError)
            throw FFmpegException("av_audio_convert() failed");
        if (log)
            log(LogLevel::Error, "av_audio_convert() failed");
        return;
    }
    output.Push(converted.Planes, converted.Count);
}

AudioPath::AudioPath(AVCodecContext* encoder, AVStream* stream, const AudioPathSettings& settings,
                     EngineLog log, PacketWriter write, TranscodeTotals& totals)
    : state_(std::make_unique<State>(encoder, stream, settings, std::move(log), std::move(write), totals))
{
}

AudioPath::~AudioPath() = default;

void AudioPath::EncodeBlock(const AVFrame& decoded, double syncTime, bool& atStart)
{
    // A block that does not tell its rate, channels or sample format (a damaged file) cannot be placed
    // or converted.
    if (decoded.nb_samples <= 0 || decoded.sample_rate <= 0 || decoded.ch_layout.nb_channels <= 0 ||
        decoded.format <= AV_SAMPLE_FMT_NONE || decoded.format >= AV_SAMPLE_FMT_NB)
        return;
    State& state = *state_;
    // Fitting must come first, since Synchronise and InsertSilence read the converter's source
    // rate, format and channels.
    state.Fit(decoded);
    int skip = 0;
    if (state.settings.SyncMethod > 0) {
        if (!state.Synchronise(decoded, syncTime, atStart, skip))
            return;
        // The start is over once a block has been placed on the timeline, inserted or trimmed or not:
        // later offsets are drift, handled within the threshold.
        atStart = false;
    } else {
        // Without synchronisation, the counter is set so that the samples still waiting end
        // exactly at syncTime, and this block starts there.
        state.output.SetSyncCounter(std::llround(syncTime * state.rate) - state.Waiting());
    }
    const auto format = static_cast<AVSampleFormat>(decoded.format);
    // The block's planes start after the `skip` samples that Synchronise discarded.
    const auto planes = PlanesFrom(decoded.extended_data, format, decoded.ch_layout.nb_channels, skip);
    state.Feed(planes.data(), decoded.nb_samples - skip);
}

void AudioPath::FillUntil(double endTime)
{
    State& state = *state_;
    // Before any block has been fitted, the source rate is 0 and no silence could be built.
    if (state.converter.SourceRate() <= 0)
        return;
    const double missing =
        endTime * state.rate - static_cast<double>(state.output.SyncCounter() + state.Waiting());
    // Only gaps of at least one sample are filled; the count is converted to the source rate
    // because InsertSilence feeds through the converter.
    if (missing >= 1)
        state.InsertSilence(std::llround(missing * state.converter.SourceRate() / state.rate));
}

void AudioPath::Flush()
{
    // Draining comes before Finish, so the samples the resampler holds become part of the last
    // frames.
    state_->Drain();
    state_->output.Finish();
}

} // namespace varno
