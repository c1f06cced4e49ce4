/*
 * Resamples decoded audio to the encoder's sample format and rate, buffers the result in a FIFO,
 * and cuts it into frames of the encoder's frame size for encoding. The resampler is built lazily
 * from the first decoded frame, because only a frame tells the input format and rate. Each Encode
 * call therefore runs Start once, then Convert and EncodeFrames. Finish drains the resampler, then
 * flushes what the FIFO still holds, padding with silence where the codec needs full frames, and
 * finally flushes the encoder.
 */
#include "floor_audio.h"

#include "av_check.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace varno::bench {

FloorAudio::FloorAudio(const FloorOutput& output) : output_(output), frame_(av_frame_alloc())
{
    const AVCodecContext& encoder = *output.Encoder;
    Require(frame_.get(), "audio frame");
    // Sized for one encoder frame to start with; av_audio_fifo_write enlarges it when more is
    // written.
    fifo_ =
        Require(av_audio_fifo_alloc(encoder.sample_fmt, encoder.ch_layout.nb_channels, encoder.frame_size),
                "audio FIFO");
}

FloorAudio::~FloorAudio()
{
    swr_free(&resampler_);
    av_audio_fifo_free(fifo_);
    if (converted_ != nullptr)
        av_freep(&converted_[0]);
    av_freep(&converted_);
}

void FloorAudio::Start(const AVFrame& decoded)
{
    // This generation of swresample takes the layouts by non-const pointer.
    AVCodecContext& encoder = *output_.Encoder;
    // Both the input and output layouts are the encoder's, which OpenAudioEncoder derived from the
    // source, so only sample format and rate are converted, not channels.
    Check(swr_alloc_set_opts2(&resampler_, &encoder.ch_layout, encoder.sample_fmt, encoder.sample_rate,
                              &encoder.ch_layout, static_cast<AVSampleFormat>(decoded.format),
                              decoded.sample_rate, 0, nullptr),
          "resampler");
    // The filter options are set only when the rates differ.
    if (decoded.sample_rate != encoder.sample_rate) {
        av_opt_set_int(resampler_, "filter_size", 16, 0);
        av_opt_set_int(resampler_, "phase_shift", 10, 0);
        av_opt_set_int(resampler_, "linear_interp", 0, 0);
        av_opt_set_double(resampler_, "cutoff", 0.8, 0);
    }
    Check(swr_init(resampler_), "resampler");
}

void FloorAudio::Convert(const std::uint8_t** planes, int count)
{
    const AVCodecContext& encoder = *output_.Encoder;
    // An upper bound on the output for `count` input samples, including what the resampler still
    // buffers. The array is reallocated only when that bound exceeds `capacity_`, so it only
    // grows.
    const int room = swr_get_out_samples(resampler_, count);
    if (room > capacity_) {
        // Plane 0 owns the single sample buffer that every plane pointer points into, so it is
        // freed before the pointer array.
        if (converted_ != nullptr)
            av_freep(&converted_[0]);
        av_freep(&converted_);
        Check(av_samples_alloc_array_and_samples(&converted_, nullptr, encoder.ch_layout.nb_channels, room,
                                                 encoder.sample_fmt, 0),
              "converted samples");
        capacity_ = room;
    }
    // When Finish passes null planes and a count of 0, this drains the resampler's buffered tail.
    const int produced = Check(swr_convert(resampler_, converted_, capacity_, planes, count), "resample");
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), produced) < produced)
        throw std::runtime_error("audio FIFO full");
}

void FloorAudio::EncodeFrames(int minimum)
{
    const AVCodecContext& encoder = *output_.Encoder;
    // During decoding, `minimum` is the frame size, so partial frames wait in the FIFO; Finish
    // passes 1 to empty it. The second test stops the loop at an empty FIFO.
    while (av_audio_fifo_size(fifo_) >= minimum && av_audio_fifo_size(fifo_) > 0) {
        const int take = std::min(av_audio_fifo_size(fifo_), encoder.frame_size);
        const bool shortLast = (encoder.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        // Example: with frame_size 1024 and 300 samples left, a codec without small-last-frame
        // support gets a frame of 1024 samples, 724 of them silence; one with it gets 300.
        const int samples = take < encoder.frame_size && !shortLast ? encoder.frame_size : take;
        AVFrame& frame = *frame_;
        // The frame is reused unless its sample count changes or the encoder still holds a
        // reference to its buffer.
        if (frame.buf[0] == nullptr || frame.nb_samples != samples || av_frame_is_writable(&frame) == 0) {
            av_frame_unref(&frame);
            frame.format = encoder.sample_fmt;
            frame.sample_rate = encoder.sample_rate;
            frame.nb_samples = samples;
            Check(av_channel_layout_copy(&frame.ch_layout, &encoder.ch_layout), "frame layout");
            Check(av_frame_get_buffer(&frame, 0), "audio frame buffer");
        }
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame.extended_data), take);
        if (take < samples)
            av_samples_set_silence(frame.extended_data, take, samples - take, encoder.ch_layout.nb_channels,
                                   encoder.sample_fmt);
        // pts counts samples, matching the 1/sample_rate time base that OpenAudioEncoder sets;
        // padding samples advance it too.
        frame.pts = next_;
        next_ += samples;
        EncodeAndWrite(output_, &frame);
    }
}

void FloorAudio::Encode(const AVFrame& decoded)
{
    if (resampler_ == nullptr)
        Start(decoded);
    Convert(const_cast<const std::uint8_t**>(decoded.extended_data), decoded.nb_samples);
    EncodeFrames(output_.Encoder->frame_size);
}

void FloorAudio::Finish()
{
    // Without a resampler no frame ever arrived, so only the encoder is flushed.
    if (resampler_ != nullptr)
        Convert(nullptr, 0);
    EncodeFrames(1);
    EncodeAndWrite(output_, nullptr);
}

} // namespace varno::bench
