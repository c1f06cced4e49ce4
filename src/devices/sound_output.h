// Where the player's sound goes. The device pulls: once started it calls the callback on its own thread
// whenever it needs the next block of signed 16-bit, native-endian, interleaved samples.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varno {

inline constexpr int kDefaultSoundSamples = 1024;
inline constexpr int kMostSoundChannels = 8;

struct SoundFormat
{
    int SampleRate = 0;
    int Channels = 0;
    int Samples = kDefaultSoundSamples; // sample frames per callback; 0 asks for the default

    int FrameBytes() const { return Channels * 2; }
    // Bytes of one callback's block.
    int BufferBytes() const { return Samples * FrameBytes(); }
};

inline SoundFormat WithDefaultSamples(SoundFormat format)
{
    if (format.Samples == 0)
        format.Samples = kDefaultSoundSamples;
    return format;
}

// Empty when a device can be asked for `format`; otherwise why not.
inline std::string SoundFormatProblem(const SoundFormat& format)
{
    if (format.SampleRate > 0 && format.Channels > 0 && format.Channels <= kMostSoundChannels &&
        format.Samples >= 0 && format.Samples <= 65535)
        return {};
    return "Unsupported sound format: " + std::to_string(format.SampleRate) + " Hz, " +
           std::to_string(format.Channels) + " channels, " + std::to_string(format.Samples) + " samples";
}

// Fills exactly `length` bytes of `stream`.
using SoundCallback = std::function<void(std::uint8_t* stream, int length)>;

class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Opens the device paused. On failure returns false and sets `error` to the device's own text.
    // `obtained` receives the format the device really plays (it may differ from `wanted`).
    virtual bool Open(const SoundFormat& wanted, SoundCallback callback, SoundFormat& obtained,
                      std::string& error) = 0;
    // Starts (or pauses) the callbacks.
    virtual void SetPlaying(bool playing) = 0;
    // Stops the device; no callback runs once it returns. Safe to call when not open.
    virtual void Close() = 0;
    // Bytes handed over by the callback that the device has not played yet when a callback begins: its
    // latency, counted in the audio clock.
    virtual int LatencyBytes() const = 0;
};

} // namespace varno
