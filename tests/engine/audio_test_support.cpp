/*
 * Test helpers that build, read and decode audio blocks through FFmpeg. SampleRef finds a sample
 * in planar or interleaved storage. RawSample and SetRawSample convert between doubles in a
 * format's own units and the stored integer or float type, and FullScale divides those units down
 * to ±1. AudioOutput opens an encoder by name together with a Matroska container. Path wires an
 * AudioPath whose written packets and log lines are kept in the AudioOutput, and Decoded runs
 * those packets through the matching decoder.
 */
#include "audio_test_support.h"

#include "fixtures/av_steps.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace varno::test {

namespace {

// Where a sample of a block lies, and its value relative to silence.
template <typename Sample>
Sample& SampleRef(const AVFrame& block, int channel, int index)
{
    // Only the layout matters here; the caller's template type must match the packed form of the
    // format.
    const auto format = static_cast<AVSampleFormat>(block.format);
    // Planar blocks keep one plane per channel; interleaved ones put all channels in plane 0, so
    // stereo channel 1 of sample 3 is element 3*2+1 = 7.
    if (av_sample_fmt_is_planar(format))
        return reinterpret_cast<Sample*>(block.extended_data[channel])[index];
    return reinterpret_cast<Sample*>(block.extended_data[0])[index * block.ch_layout.nb_channels + channel];
}

} // namespace

double FullScale(AVSampleFormat format)
{
    // Mapping planar formats to their packed forms gives S16P the scale of S16; float and double
    // fall to the default of 1.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return 128;
    case AV_SAMPLE_FMT_S16:
        return 32768;
    case AV_SAMPLE_FMT_S32:
        return 2147483648.0;
    default:
        return 1;
    }
}

double RawSample(const AVFrame& block, int channel, int index)
{
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(block.format))) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit silence is stored as 128, so it reads back as 0.
        return SampleRef<std::uint8_t>(block, channel, index) - 128.0;
    case AV_SAMPLE_FMT_S16:
        return SampleRef<std::int16_t>(block, channel, index);
    case AV_SAMPLE_FMT_S32:
        return SampleRef<std::int32_t>(block, channel, index);
    case AV_SAMPLE_FMT_FLT:
        return SampleRef<float>(block, channel, index);
    case AV_SAMPLE_FMT_DBL:
        return SampleRef<double>(block, channel, index);
    default:
        throw std::runtime_error("sample format not covered by the tests");
    }
}

void SetRawSample(AVFrame& block, int channel, int index, double value)
{
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(block.format))) {
    case AV_SAMPLE_FMT_U8:
        // Adding 128 back stores a value of 0 as the byte 128.
        SampleRef<std::uint8_t>(block, channel, index) = static_cast<std::uint8_t>(std::lround(value + 128));
        return;
    case AV_SAMPLE_FMT_S16:
        SampleRef<std::int16_t>(block, channel, index) = static_cast<std::int16_t>(std::lround(value));
        return;
    case AV_SAMPLE_FMT_S32:
        SampleRef<std::int32_t>(block, channel, index) = static_cast<std::int32_t>(std::llround(value));
        return;
    case AV_SAMPLE_FMT_FLT:
        SampleRef<float>(block, channel, index) = static_cast<float>(value);
        return;
    case AV_SAMPLE_FMT_DBL:
        SampleRef<double>(block, channel, index) = value;
        return;
    default:
        throw std::runtime_error("sample format not covered by the tests");
    }
}

FramePtr SineBlock(AVSampleFormat format, int rate, int channels, int count, std::int64_t first,
                   double frequency, double amplitude)
{
    FramePtr block(av_frame_alloc());
    block->format = format;
    block->sample_rate = rate;
    block->nb_samples = count;
    av_channel_layout_default(&block->ch_layout, channels);
    Check(av_frame_get_buffer(block.get(), 0), "block buffer");
    // Integer formats peak one step below full scale so an amplitude of 1 stays in range: 16-bit
    // at 0.5 gives 0.5*32767 = 16383.5. Float formats use 1 as full scale.
    const double peak = amplitude * (FullScale(format) == 1 ? 1 : FullScale(format) - 1);
    for (int i = 0; i < count; ++i) {
        // The phase comes from first+i, so a block starting at sample 1024 continues the wave
        // where the block ending at 1023 stopped.
        const double value = peak * std::sin(2 * std::numbers::pi * frequency * double(first + i) / rate);
        for (int channel = 0; channel < channels; ++channel)
            SetRawSample(*block, channel, i, value);
    }
    return block;
}

AudioOutput::AudioOutput(const OutputRecipe& recipe)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(recipe.Codec.c_str());
    if (codec == nullptr)
        throw std::runtime_error("no encoder " + recipe.Codec);
    encoder_.reset(avcodec_alloc_context3(codec));
    // With no format given in the recipe, the codec's first listed sample format is used.
    encoder_->sample_fmt = recipe.Format != AV_SAMPLE_FMT_NONE ? recipe.Format : codec->sample_fmts[0];
    encoder_->sample_rate = recipe.Rate;
    av_channel_layout_default(&encoder_->ch_layout, recipe.Channels);
    // One encoder tick per sample.
    encoder_->time_base = {1, recipe.Rate};
    encoder_->bit_rate = 128000;
    encoder_->thread_count = 0; // automatic, as the engine opens them
    Check(avcodec_open2(encoder_.get(), codec, nullptr), "open " + recipe.Codec);
    Check(avformat_alloc_output_context2(&container_, nullptr, "matroska", nullptr), "output context");
    // A first stream is created and left unused, so the path's stream gets index 1 and a packet
    // stamped with index 0 would not match Stream()->index.
    avformat_new_stream(container_, nullptr);
    stream_ = avformat_new_stream(container_, nullptr);
    // A zero denominator means no stream time base was given; the stream then counts in samples.
    stream_->time_base = recipe.StreamTimeBase.den != 0 ? recipe.StreamTimeBase : AVRational{1, recipe.Rate};
}

AudioOutput::~AudioOutput()
{
    avformat_free_context(container_);
}

std::unique_ptr<AudioPath> AudioOutput::Path(const AudioPathSettings& settings)
{
    // Moving the reference empties the caller's packet and keeps its data here. Both lambdas
    // capture this, so the AudioOutput must outlive every path it returns.
    auto write = [this](AVPacket& packet) {
        PacketPtr kept(av_packet_alloc());
        av_packet_move_ref(kept.get(), &packet);
        packets_.push_back(std::move(kept));
    };
    auto log = [this](LogLevel level, const std::string& line) {
        log_.emplace_back(level, line);
    };
    return std::make_unique<AudioPath>(encoder_.get(), stream_, settings, log, write, totals_);
}

bool AudioOutput::Logged(LogLevel level, const std::string& line) const
{
    // Only a line whose level and whole text both match counts.
    for (const auto& entry : log_) {
        if (entry.first == level && entry.second == line)
            return true;
    }
    return false;
}

std::vector<std::vector<double>> AudioOutput::Decoded() const
{
    // A fresh decoder on each call, so Decoded can be called both before and after Flush and will
    // decode every packet kept so far.
    const AVCodec* codec = avcodec_find_decoder(encoder_->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    decoder->sample_rate = encoder_->sample_rate;
    Check(av_channel_layout_copy(&decoder->ch_layout, &encoder_->ch_layout), "layout");
    // FFmpeg requires extradata to carry zeroed padding past its end, which av_mallocz of size
    // plus AV_INPUT_BUFFER_PADDING_SIZE provides.
    if (encoder_->extradata_size > 0) {
        decoder->extradata =
            static_cast<std::uint8_t*>(av_mallocz(encoder_->extradata_size + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy_n(encoder_->extradata, encoder_->extradata_size, decoder->extradata);
        decoder->extradata_size = encoder_->extradata_size;
    }
    Check(avcodec_open2(decoder.get(), codec, nullptr), "open decoder");
    std::vector<std::vector<double>> channels(encoder_->ch_layout.nb_channels);
    FramePtr block(av_frame_alloc());
    // Takes every frame the decoder has ready. The scale comes from the decoded frame's own
    // format, which can differ from the encoder's.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), block.get()) >= 0) {
            const double scale = FullScale(static_cast<AVSampleFormat>(block->format));
            for (std::size_t channel = 0; channel < channels.size(); ++channel) {
                for (int i = 0; i < block->nb_samples; ++i)
                    channels[channel].push_back(RawSample(*block, static_cast<int>(channel), i) / scale);
            }
            av_frame_unref(block.get());
        }
    };
    for (const PacketPtr& packet : packets_) {
        Check(avcodec_send_packet(decoder.get(), packet.get()), "send packet");
        receive();
    }
    // A null packet starts draining, which brings out the frames the decoder still holds.
    Check(avcodec_send_packet(decoder.get(), nullptr), "drain decoder");
    receive();
    return channels;
}

double Frequency(const std::vector<double>& samples, int rate)
{
    // Hysteresis keeps the faint noise of lossy codecs around silence from counting as crossings.
    std::vector<std::size_t> rising;
    // A rise counts only after a dip below -0.05 and then a climb above +0.05.
    bool low = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -0.05) {
            low = true;
        } else if (low && samples[i] > 0.05) {
            low = false;
            rising.push_back(i);
        }
    }
    // With fewer than two rises there is no full cycle to measure, so the result is 0.
    if (rising.size() < 2)
        return 0;
    // Cycles between the first and last rise: 2001 rises from sample 48 to 96048 at 48 kHz give
    // 2000*48000/96000 = 1000 Hz.
    return double(rising.size() - 1) * rate / double(rising.back() - rising.front());
}

double RootMeanSquare(const std::vector<double>& samples, std::size_t from)
{
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += samples[i] * samples[i];
    // When `from` is at or past the end, the result is 0 rather than a division by zero.
    return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0;
}

} // namespace varno::test
