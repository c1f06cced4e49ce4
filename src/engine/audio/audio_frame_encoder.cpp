/*
 * Collects samples already in the encoder's form in an audio FIFO and cuts them into frames the
 * encoder accepts. Most codecs get fixed-size frames; codecs of variable frame size get everything
 * waiting at once. Each frame's time comes from the synchronisation counter, which the caller may
 * reset, but it is never earlier than the end of the previous frame. Send hands a frame, or the
 * final null, to the encoder and writes every packet it returns, counting the bytes in the totals.
 * Finish pads and flushes the last samples once.
 */
#include "engine/audio/audio_frame_encoder.h"

#include "engine/transcode/ffmpeg_exception.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
}

namespace varno {

AudioFrameEncoder::AudioFrameEncoder(AVCodecContext* encoder, AVStream* stream, PacketWriter write,
                                     TranscodeTotals& totals)
    : encoder_(encoder), stream_(stream), write_(std::move(write)), totals_(totals), frame_(av_frame_alloc()),
      packet_(av_packet_alloc())
{
    // Codecs that take any frame size get frameSize_ 0; the FIFO still needs a capacity of at
    // least one sample and grows as it is written.
    const bool anySize = (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    frameSize_ = anySize ? 0 : encoder->frame_size;
    fifo_.reset(
        av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, std::max(frameSize_, 1)));
    if (!fifo_ || !frame_ || !packet_)
        throw FFmpegException("av_fifo_alloc fail");
}

int AudioFrameEncoder::Waiting() const
{
    return av_audio_fifo_size(fifo_.get());
}

void AudioFrameEncoder::Push(const std::uint8_t* const* planes, int count)
{
    if (count <= 0)
        return;
    void* const* data = reinterpret_cast<void* const*>(const_cast<std::uint8_t* const*>(planes));
    if (av_audio_fifo_write(fifo_.get(), const_cast<void**>(data), count) < count)
        throw FFmpegException("av_fifo_realloc2() failed");
    if (frameSize_ <= 0) {
        // Codecs of variable frame size encode everything waiting as one frame on each push.
        EncodeFromFifo(Waiting(), Waiting());
        return;
    }
    // With a frame size of 1024 and 2500 samples waiting, two frames go out and 452 samples wait
    // for the next push or for Finish.
    while (Waiting() >= frameSize_)
        EncodeFromFifo(frameSize_, frameSize_);
}

void AudioFrameEncoder::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    const int left = Waiting();
    if (left > 0) {
        const bool shortLast = (encoder_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        // Fixed-size codecs that take no short last frame get a full frame, with silence after the
        // remaining samples: 452 left of 1024 means 572 samples of padding.
        EncodeFromFifo(left, frameSize_ <= 0 || shortLast ? left : frameSize_);
    }
    // The null frame starts the encoder's drain, so Send writes every packet it still holds.
    Send(nullptr);
}

void AudioFrameEncoder::EncodeFromFifo(int take, int frameSamples)
{
    // The frame is reused, so its old buffers are dropped before a buffer is allocated for this
    // frame's size.
    av_frame_unref(frame_.get());
    frame_->format = encoder_->sample_fmt;
    frame_->sample_rate = encoder_->sample_rate;
    frame_->nb_samples = frameSamples;
    if (av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout) < 0 ||
        av_frame_get_buffer(frame_.get(), 0) < 0)
        throw FFmpegException("Out of memory in do_audio_out");
    // Reads `take` samples; frameSamples exceeds it only when Finish pads.
    av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data), take);
    if (take < frameSamples) {
        av_samples_set_silence(frame_->extended_data, take, frameSamples - take,
                               encoder_->ch_layout.nb_channels, encoder_->sample_fmt);
    }
    // The timeline never steps back, whatever the input's timestamps did, so the muxer always gets
    // increasing times.
    const std::int64_t start = std::max(syncCounter_, nextPts_);
    // Converts the sample count to the encoder's time base; with a time base of 1/48000 at 48000
    // Hz, sample 96000 stays 96000.
    frame_->pts = av_rescale_q(start, AVRational{1, encoder_->sample_rate}, encoder_->time_base);
    // nextPts_ marks where this frame ends; because it starts at INT64_MIN, the first frame
    // follows syncCounter_ alone.
    nextPts_ = start + frameSamples;
    // The counter advances by the frame's full length, padding included.
    syncCounter_ += frameSamples;
    Send(frame_.get());
}

void AudioFrameEncoder::Send(const AVFrame* frame)
{
    if (avcodec_send_frame(encoder_, frame) < 0)
        throw FFmpegException("Audio encoding failed");
    while (true) {
        const int result = avcodec_receive_packet(encoder_, packet_.get());
        // EAGAIN means the encoder wants more input; EOF means it is fully drained after the null
        // frame.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        if (result < 0)
            throw FFmpegException("Audio encoding failed");
        packet_->stream_index = stream_->index;
        // Packet times move from the encoder's time base to the stream's before the packet is
        // written.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        // Every audio packet is marked as a key frame.
        packet_->flags |= AV_PKT_FLAG_KEY;
        totals_.AudioBytes += packet_->size;
        write_(*packet_);
        av_packet_unref(packet_.get());
    }
}

} // namespace varno
