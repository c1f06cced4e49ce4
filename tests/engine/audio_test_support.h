// What the audio path tests feed and inspect: decoded blocks of sine waves in any sample format, an
// opened encoder with its output stream, the packets and log lines a path produces, and the samples
// those packets decode to.
#pragma once

#include "engine/audio/audio_path.h"
#include "media/av_handles.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace varno::test {

// The value a sample of `format` has at full scale 1 (silence is 0 for every format here; unsigned
// 8-bit samples are read and written relative to 128).
double FullScale(AVSampleFormat format);
// Sample `index` of `channel`, in the format's own units (16-bit: -32768..32767, float: -1..1).
double RawSample(const AVFrame& block, int channel, int index);
void SetRawSample(AVFrame& block, int channel, int index, double value);

// A decoded block of `count` samples: a sine of `frequency` Hz with amplitude `amplitude` (of full
// scale), sample `first` of the wave first, the same on every channel.
FramePtr SineBlock(AVSampleFormat format, int rate, int channels, int count, std::int64_t first = 0,
                   double frequency = 1000, double amplitude = 0.5);

struct OutputRecipe
{
    std::string Codec = "pcm_s16le";
    int Rate = 48000;
    int Channels = 2;
    AVSampleFormat Format = AV_SAMPLE_FMT_NONE; // the codec's first
    AVRational StreamTimeBase{0, 0};            // {1, Rate} when not given
};

// An opened encoder, the output stream it writes for, and all that a path writes and logs there.
class AudioOutput
{
public:
    explicit AudioOutput(const OutputRecipe& recipe);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    std::unique_ptr<AudioPath> Path(const AudioPathSettings& settings = {});

    AVCodecContext* Encoder() const { return encoder_.get(); }
    AVStream* Stream() const { return stream_; }
    const std::vector<PacketPtr>& Packets() const { return packets_; }
    const TranscodeTotals& Totals() const { return totals_; }
    const std::vector<std::pair<LogLevel, std::string>>& Log() const { return log_; }
    bool Logged(LogLevel level, const std::string& line) const;

    // Every channel's samples, decoded and scaled to full scale 1.
    std::vector<std::vector<double>> Decoded() const;

private:
    CodecContextPtr encoder_;
    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    std::vector<PacketPtr> packets_;
    TranscodeTotals totals_;
    std::vector<std::pair<LogLevel, std::string>> log_;
};

// Cycles per second of a wave, from its rising edges (waves of amplitude above 0.05).
double Frequency(const std::vector<double>& samples, int rate);
double RootMeanSquare(const std::vector<double>& samples, std::size_t from = 0);

} // namespace varno::test
