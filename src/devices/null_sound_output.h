// The sound output for tests and machines without a sound card: it takes the sound at the pace it would
// play, on the given clock, and drops it. Like a device with one buffer, it asks for block k when k block
// periods have passed since playing started, and a block is heard one period after it is handed over.
#pragma once

#include "devices/clock.h"
#include "devices/sound_output.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace varno {

class NullSoundOutput final : public SoundOutput
{
public:
    explicit NullSoundOutput(Clock& clock) : clock_(clock) {}
    ~NullSoundOutput() override { Close(); }
    NullSoundOutput(const NullSoundOutput&) = delete;
    NullSoundOutput& operator=(const NullSoundOutput&) = delete;

    bool Open(const SoundFormat& wanted, SoundCallback callback, SoundFormat& obtained,
              std::string& error) override;
    // Like a sound card's, once pausing returns no callback runs until playing starts again.
    void SetPlaying(bool playing) override;
    // Never from the callback: it waits for the callback to return.
    void Close() override;
    int LatencyBytes() const override { return bufferBytes_; }

    // Bytes the callback has filled since Open.
    std::int64_t BytesConsumed() const { return consumed_; }
    // The block the callback filled last (empty before the first).
    std::vector<std::uint8_t> LastBuffer() const;

private:
    void Consume();

    Clock& clock_;
    SoundFormat format_;
    SoundCallback callback_;
    std::thread thread_;
    // Held while a callback runs; recursive so the callback may pause the output.
    std::recursive_mutex stepMutex_;
    bool playing_ = false;
    std::atomic<bool> closing_ = false;
    std::atomic<int> bufferBytes_ = 0;
    std::atomic<std::int64_t> consumed_ = 0;
    mutable std::mutex lastMutex_;
    std::vector<std::uint8_t> last_;
};

} // namespace varno
