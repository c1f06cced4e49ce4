/*
 * Plays silence at real-time pace on a thread of its own. Open starts the thread; while playing,
 * it hands the callback a zeroed block as each block period falls due on the clock. Close stops
 * and joins it. The thread holds the recursive step mutex during each callback, so SetPlaying
 * waits out a running callback.
 */
#include "devices/null_sound_output.h"

#include <algorithm>

namespace varno {

namespace {

// The longest pause between two looks at the clock, so that pausing and closing take effect at once.
constexpr double kPollSeconds = 0.005;

} // namespace

bool NullSoundOutput::Open(const SoundFormat& wanted, SoundCallback callback, SoundFormat& obtained,
                           std::string& error)
{
    // Reopening first stops and joins a running thread, so only one consumer runs at a time.
    Close();
    error = SoundFormatProblem(wanted);
    if (!error.empty())
        return false;
    format_ = WithDefaultSamples(wanted);
    obtained = format_;
    callback_ = std::move(callback);
    bufferBytes_ = format_.BufferBytes();
    consumed_ = 0;
    {
        std::lock_guard lock(lastMutex_);
        last_.clear();
    }
    // The output opens paused; blocks flow only after SetPlaying(true).
    SetPlaying(false);
    closing_ = false;
    thread_ = std::thread([this] { Consume(); });
    return true;
}

void NullSoundOutput::Close()
{
    closing_ = true;
    if (thread_.joinable())
        thread_.join();
    // Cleared only after the join, so the callback cannot run once Close returns.
    callback_ = nullptr;
    SetPlaying(false);
}

void NullSoundOutput::SetPlaying(bool playing)
{
    std::lock_guard lock(stepMutex_);
    playing_ = playing;
}

std::vector<std::uint8_t> NullSoundOutput::LastBuffer() const
{
    std::lock_guard lock(lastMutex_);
    return last_;
}

void NullSoundOutput::Consume()
{
    // E.g. 1024 samples at 48000 Hz give a period of about 21.3 ms per block.
    const double period = static_cast<double>(format_.Samples) / format_.SampleRate;
    std::vector<std::uint8_t> buffer(format_.BufferBytes());
    bool started = false;
    double start = 0;
    std::int64_t blocks = 0;
    while (!closing_) {
        double wait = kPollSeconds;
        {
            std::lock_guard step(stepMutex_);
            if (!playing_) {
                // A pause stops the timeline; resuming starts a new one, so no blocks are owed for it.
                started = false;
            } else {
                const double now = clock_.Now();
                if (!started) {
                    started = true;
                    start = now;
                    blocks = 0;
                }
                // Block k falls due at start plus k periods; a thread that lags delivers every
                // block it owes back to back.
                const double due = start + blocks * period;
                if (now >= due) {
                    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
                    callback_(buffer.data(), static_cast<int>(buffer.size()));
                    ++blocks;
                    consumed_ += static_cast<std::int64_t>(buffer.size());
                    std::lock_guard lock(lastMutex_);
                    last_ = buffer;
                    // Skips the sleep, to check at once whether the next block is due as well.
                    continue;
                }
                // Waits until the next block is due, but no longer than the poll time, so a pause
                // or Close is noticed within 5 ms.
                wait = std::min(due - now, kPollSeconds);
            }
        }
        clock_.Sleep(wait);
    }
}

} // namespace varno
