// The sound output's callback: decodes audio packets into signed 16-bit samples, hands them over at the
// player's volume and keeps the audio clock, the master clock of the player.
#include "devices/clock.h"
#include "media/text_printf.h"
#include "player/playback.h"
#include "player/volume_mix.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace varno {

namespace {

// The silence played when no decoded sound is ready, capped at the buffer's current size.
constexpr int kSilenceBytes = 1024;
// A picture that does not come within this many seconds holds the sound no longer.
constexpr double kMostSoundHold = 1.0;

} // namespace

// The size in bytes of the next block of decoded sound in audioBuffer_, or -1 when there is none now
// (paused, the queue empty or aborted).
int Playback::DecodeAudioFrame()
{
    AVCodecContext* decoder = audioDecoder_.get();
    AVFrame* frame = audioFrame_.get();
    const int channels = soundFormat_.Channels;
    // The output is signed 16-bit, 2 bytes per sample per channel: stereo at 48,000 Hz gives
    // 192,000 bytes a second.
    const int bytesPerSecond = 2 * channels * soundFormat_.SampleRate;
    // Drains decoded frames first, and takes the next packet from the queue only when the decoder
    // has no frame to give.
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) {
            const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
            // A layout mask is only meaningful for native channel order, so any other order is
            // cached as 0.
            const std::uint64_t layout =
                frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
            // The resampler is rebuilt whenever the frame's format, rate, channel count or layout
            // differs from the one it was built for, so a stream that changes partway through
            // keeps converting.
            if (!resampler_ || resamplerFormat_ != frame->format || resamplerRate_ != frame->sample_rate ||
                resamplerChannels_ != frame->ch_layout.nb_channels || resamplerLayout_ != layout) {
                resampler_.reset();
                AVChannelLayout outLayout, inLayout;
                av_channel_layout_default(&outLayout, channels);
                // An input layout that fails to copy or has unspecified order is replaced by the
                // default layout for its channel count.
                if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0 ||
                    inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
                SwrContext* made = nullptr;
                if (swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, soundFormat_.SampleRate,
                                        &inLayout, format, frame->sample_rate, 0, nullptr) >= 0 &&
                    swr_init(made) >= 0)
                    resampler_.reset(made);
                else
                    swr_free(&made);
                av_channel_layout_uninit(&inLayout);
                av_channel_layout_uninit(&outLayout);
                // A frame that cannot be converted is dropped after logging; resampler_ stays
                // empty, so the next frame tries to build it again.
                if (!resampler_) {
                    const char* from = av_get_sample_fmt_name(format);
                    host_.Log(LogLevel::Error,
                              FormatText("Cannot convert %s sample format to %s sample format",
                                         from != nullptr ? from : "none",
                                         av_get_sample_fmt_name(AV_SAMPLE_FMT_S16)));
                    av_frame_unref(frame);
                    continue;
                }
                resamplerFormat_ = frame->format;
                resamplerRate_ = frame->sample_rate;
                resamplerChannels_ = frame->ch_layout.nb_channels;
                resamplerLayout_ = layout;
            }
            // swr_get_out_samples bounds the output for this input plus what the resampler holds
            // back, and the buffer is grown to fit before converting; it never shrinks.
            const int capacity = swr_get_out_samples(resampler_.get(), frame->nb_samples);
            const std::size_t needed = static_cast<std::size_t>(std::max(capacity, 0)) * channels * 2;
            if (audioBuffer_.size() < needed)
                audioBuffer_.resize(needed);
            std::uint8_t* out = audioBuffer_.data();
            const int converted =
                swr_convert(resampler_.get(), &out, capacity,
                            const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            // The clock is set to this frame's start here and moved past its sound only when the
            // block is returned.
            if (frame->pts != AV_NOPTS_VALUE)
                decodedAudioClock_ = frame->pts * av_q2d(audioStream_->time_base);
            av_frame_unref(frame);
            // An exact seek's sound starts with the block that reaches its target.
            if (audioSkipUntil_ != kNoSkip && converted > 0 &&
                decodedAudioClock_ + static_cast<double>(converted) / soundFormat_.SampleRate <=
                    audioSkipUntil_)
                continue;
            audioSkipUntil_ = kNoSkip;
            if (converted < 0) {
                host_.Log(LogLevel::Error, "av_audio_convert() failed");
                continue;
            }
            const int size = converted * channels * 2;
            if (size == 0)
                continue;
            // The clock ends up at the end of the returned block: 4,096 bytes of stereo at 48,000
            // Hz adds 4096 / 192000 ≈ 0.0213 s.
            decodedAudioClock_ += static_cast<double>(size) / bytesPerSecond;
            return size;
        }
        // EAGAIN and end of stream are the normal ways of asking for another packet; any other
        // error is logged and decoding goes on with the next packet.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            host_.Log(LogLevel::Info, "avcodec_decode_audio2() failed");
        // While paused no packets are taken, so the callback plays silence.
        if (paused_)
            return -1;
        QueuedPacket node;
        // A non-blocking get: an empty queue gives silence now instead of stalling the sound
        // output.
        if (audioQueue_.Get(node, false) != QueueGet::Packet)
            return -1;
        // A flush marker resets the decoder, records the new skip target and marks that the next
        // sound handed over makes the clock valid again.
        if (node.Flush) {
            audioFlushSeen_ = true;
            audioSkipUntil_ = node.SkipUntil;
            avcodec_flush_buffers(decoder);
            continue;
        }
        if (!node.Packet || node.Packet->size == 0)
            continue;
        // The packet's pts presets the clock, so frames without a pts of their own still get a
        // time.
        if (node.Packet->pts != AV_NOPTS_VALUE)
            decodedAudioClock_ = node.Packet->pts * av_q2d(audioStream_->time_base);
        // A packet the decoder refuses is logged and dropped.
        if (avcodec_send_packet(decoder, node.Packet.get()) < 0)
            host_.Log(LogLevel::Info, "avcodec_decode_audio2() failed");
    }
}

void Playback::HoldSoundForPicture()
{
    // -1 means the hold has not started yet; the callback's first check stamps the start time.
    soundHoldStart_ = -1;
    soundWaitsForPicture_ = true;
}

// Whether the sound waits for the first picture still; on the callback's thread.
bool Playback::SoundHeld(double now)
{
    if (!soundWaitsForPicture_)
        return false;
    double start = -1;
    // Stores now only when the start is still -1; if it was not, compare_exchange writes the
    // stored start into start instead.
    soundHoldStart_.compare_exchange_strong(start, now);
    if (start < 0)
        start = now;
    // The hold ends after kMostSoundHold seconds, or as soon as the video queue is aborted or
    // drained: a hold started at 5.0 ends at 6.0 even without a picture, and it stays off until
    // HoldSoundForPicture is called again.
    if (now - start < kMostSoundHold && !videoQueue_.Aborted() && !videoDrained_)
        return true;
    soundWaitsForPicture_ = false;
    return false;
}

void Playback::AudioCallback(std::uint8_t* stream, int length)
{
    const double now = host_.TimeSource().Now();
    // While held the whole block is silent and the clock is not touched.
    if (SoundHeld(now)) {
        std::memset(stream, 0, length);
        return;
    }
    const int bytesPerSecond = 2 * soundFormat_.Channels * soundFormat_.SampleRate;
    const bool mute = host_.Muted();
    const int volume = host_.Volume();
    const int blockBytes = length;
    int realBytes = 0;
    int leadingSilenceBytes = 0; // before the first real sound of the block
    while (length > 0) {
        if (audioBufferIndex_ >= audioBufferSize_) {
            // After an abort the rest of the block is zeroed and nothing more is decoded.
            if (audioQueue_.Aborted()) {
                std::memset(stream, 0, length);
                break;
            }
            const int size = DecodeAudioFrame();
            if (size < 0) {
                audioBufferSize_ = std::min<int>(kSilenceBytes, static_cast<int>(audioBuffer_.size()));
                std::memset(audioBuffer_.data(), 0, audioBufferSize_);
                audioBufferIsSound_ = false;
            } else {
                audioBufferSize_ = size;
                audioBufferIsSound_ = true;
                // In audio-picture mode every decoded sample, with channels interleaved, goes into
                // the ring the waveform is drawn from, and the write index wraps at
                // kSampleRingSize.
                if (audioPictureMode_) {
                    std::lock_guard<std::mutex> lock(sampleRingMutex_);
                    const int samples = size / 2;
                    for (int i = 0; i < samples; ++i) {
                        std::int16_t sample;
                        // memcpy reads the sample without assuming the buffer is aligned for
                        // int16_t.
                        std::memcpy(&sample, audioBuffer_.data() + 2 * i, 2);
                        sampleRing_[sampleRingIndex_] = sample;
                        sampleRingIndex_ = (sampleRingIndex_ + 1) % kSampleRingSize;
                    }
                }
            }
            audioBufferIndex_ = 0;
        }
        const int count = std::min(audioBufferSize_ - audioBufferIndex_, length);
        // Muting writes zeros but still uses up the buffer, so the clock keeps moving.
        if (mute)
            std::memset(stream, 0, count);
        else
            MixAtVolume(stream, audioBuffer_.data() + audioBufferIndex_, count, volume);
        // Silence counts as leading only before the first real sound; silence after it counts
        // towards neither, so it does not move the clock.
        if (audioBufferIsSound_)
            realBytes += count;
        else if (realBytes == 0)
            leadingSilenceBytes += count;
        length -= count;
        stream += count;
        audioBufferIndex_ += count;
    }
    // The clock changes only when the block carried real sound, so blocks of pure silence (paused,
    // the end of the stream) leave it where it was.
    if (realBytes > 0 && bytesPerSecond > 0) {
        // The decoded bytes not yet handed over are subtracted: a decoded clock of 10.0 s with
        // 19,200 unsent bytes at 192,000 B/s gives 9.9 s handed.
        const int unsent = audioBufferIsSound_ ? audioBufferSize_ - audioBufferIndex_ : 0;
        std::lock_guard<std::mutex> lock(audioClockMutex_);
        handedAudioClock_ = decodedAudioClock_ - static_cast<double>(unsent) / bytesPerSecond;
        callbackTime_ = now;
        handedSeconds_ = static_cast<double>(realBytes) / bytesPerSecond;
        leadingSilenceSeconds_ = static_cast<double>(leadingSilenceBytes) / bytesPerSecond;
        blockSeconds_ = static_cast<double>(blockBytes) / bytesPerSecond;
        // Only the first real sound after a flush makes the clock valid again.
        if (audioFlushSeen_) {
            audioFlushSeen_ = false;
            audioClockValid_ = true;
        }
    }
}

void Playback::InvalidateAudioClock()
{
    std::lock_guard<std::mutex> lock(audioClockMutex_);
    audioClockValid_ = false;
}

bool Playback::AudioClockValid()
{
    std::lock_guard<std::mutex> lock(audioClockMutex_);
    return audioClockValid_;
}

// The sound heard now: the end of the real sound handed over, less that sound, plus the time the output
// has been playing it since. The last block is heard from one latency less its length after the callback;
// silence around its sound (the start after a pause, the end of the stream) does not move the clock, so
// the clock never steps back.
double Playback::AudioClock()
{
    const int bytesPerSecond = 2 * soundFormat_.Channels * soundFormat_.SampleRate;
    if (bytesPerSecond <= 0)
        return 0;
    const double latency = static_cast<double>(latencyBytes_) / bytesPerSecond;
    const double now = host_.TimeSource().Now();
    std::lock_guard<std::mutex> lock(audioClockMutex_);
    // Example: latency 0.1 s, block 0.05 s, leading silence 0.01 s and a callback at 20.0 put the
    // start of the sound at 20.06.
    const double soundStarts =
        callbackTime_ + std::max(0.0, latency - blockSeconds_) + leadingSilenceSeconds_;
    // Clamping to the handed seconds stops the clock at the end of the sound handed over until the
    // next callback: with 0.04 s handed and now at 20.08, played is 0.02 and the clock reads
    // handedAudioClock_ − 0.04 + 0.02.
    const double played = std::clamp(now - soundStarts, 0.0, handedSeconds_);
    return handedAudioClock_ - handedSeconds_ + played;
}

} // namespace varno
