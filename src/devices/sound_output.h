// Where the player's sound goes. The device pulls: once started it calls the callback on its own thread
// whenever it needs the next block of signed 16-bit, native-endian, interleaved samples.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace varno {

struct SoundFormat
{
    int SampleRate = 0;
    int Channels = 0;
    int Samples = 1024; // sample frames per callback
};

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
