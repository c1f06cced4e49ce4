// The sound card through SDL's audio devices. SDL converts the player's format to what the hardware
// plays, so the device always plays the format it was asked for.
#pragma once

#include "devices/sound_output.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace varno {

class SdlSoundOutput final : public SoundOutput
{
public:
    // `driverName`: the SDL audio driver to start with ("dsound", "pulseaudio", ...); empty for SDL's
    // own choice (or the SDL_AUDIODRIVER variable's).
    explicit SdlSoundOutput(std::string driverName = {}) : driverName_(std::move(driverName)) {}
    ~SdlSoundOutput() override { Close(); }
    SdlSoundOutput(const SdlSoundOutput&) = delete;
    SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

    bool Open(const SoundFormat& wanted, SoundCallback callback, SoundFormat& obtained,
              std::string& error) override;
    void SetPlaying(bool playing) override;
    // Never from the callback: it waits for the callback to return.
    void Close() override;
    int LatencyBytes() const override { return latencyBytes_; }

private:
    static void Fill(void* self, std::uint8_t* stream, int length);

    std::string driverName_;
    SoundCallback callback_;
    std::uint32_t device_ = 0;
    std::atomic<int> latencyBytes_ = 0;
};

} // namespace varno
