// A player on silent sound and a display surface that counts its pictures, with the states and
// positions it reports recorded on the main thread (the test's own).
#pragma once

#include "devices/manual_clock.h"
#include "devices/null_display_surface.h"
#include "devices/null_sound_output.h"
#include "fixtures/media_fixtures.h"
#include "media/library_loader.h"
#include "media/logger.h"
#include "media/main_thread.h"
#include "player/player.h"
#include "support/deadlock_watch.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varno::test {

// Collects the logger's lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        LoggerInstance().SetOnLog([this](const void*, std::uint32_t, LogLevel, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(message);
        });
    }
    ~LogCapture() { LoggerInstance().SetOnLog(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoaderInstance().LoadLibrarySet(kPlayerLibraries)) << LoaderInstance().LastError();
        MakePlayer(DefaultClock());
    }

    void TearDown() override
    {
        if (player)
            player->Stop(true);
    }

    // A new player whose pictures, sound and positions all keep `clock`.
    void MakePlayer(Clock& clock)
    {
        player.reset();
        states.clear();
        positions.clear();
        PlayerDevices devices;
        devices.TimeSource = &clock;
        devices.MakeSoundOutput = [&clock](AudioDriver) {
            return std::make_unique<NullSoundOutput>(clock);
        };
        player = std::make_unique<Player>(devices);
        player->SetOnState([this](Player&, PlayState state) { states.push_back(state); });
        player->SetOnPosition([this](Player&, std::int64_t pts) { positions.push_back(pts); });
    }

    // Asks the player to open `path` and pumps until the outcome has arrived: true once the file is
    // open (its file-open event delivered), false when the open failed (LastErrMsg set).
    bool OpenAndWait(const std::string& path, bool paused, double seconds = 10)
    {
        if (!player->Open(path, &surface, paused))
            return false;
        PumpUntil([&] { return player->State() != PlayState::Opening; }, seconds);
        PumpMessages(); // the file-open event was posted before the state moved on
        return player->State() != PlayState::Stop && player->State() != PlayState::Opening;
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 10)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        PumpMessagesUntil([&] { return done() || std::chrono::steady_clock::now() > until; });
        return done();
    }
    void PumpFor(double seconds)
    {
        PumpUntil([] { return false; }, seconds);
    }
    // Moves `clock` on by `seconds` in steps of 10 ms, pumping a few milliseconds between the steps, so
    // the player's threads see the time pass a few times faster than real time.
    void Drive(ManualClock& clock, double seconds)
    {
        for (double moved = 0; moved < seconds; moved += 0.01) {
            clock.Advance(0.01);
            PumpFor(0.002);
        }
    }

    // Moves `clock` on in steps of 10 ms until `done`, but not past the time the next picture is due
    // before it is shown: however slowly the machine runs, every picture is shown at its time. Without
    // sound to follow, picture k is due `k` x `frameSeconds` after `start`, the time the first one is
    // shown. The first picture is due when it arrives, so the clock stands still until it is shown: time
    // moved while the decoder is still at it would move every picture after it too (a test that makes
    // the first picture take time moves the clock itself, and `start` is where that leaves it). Should
    // the pictures stop coming (at the end), the clock moves on after 300 ms without one.
    void DriveWithThePictures(ManualClock& clock, double start, double frameSeconds,
                              const std::function<bool()>& done)
    {
        int lastPresented = -1;
        auto lastProgress = std::chrono::steady_clock::now();
        while (!done()) {
            const int presented = surface.PresentedCount();
            const auto now = std::chrono::steady_clock::now();
            if (presented != lastPresented) {
                lastPresented = presented;
                lastProgress = now;
            }
            const double next = clock.Now() + 0.01 - start;
            const bool beforeNextIsDue = next <= presented * frameSeconds + 1e-6;
            const bool stopped = now - lastProgress > std::chrono::milliseconds(300);
            if (presented > 0 && (beforeNextIsDue || stopped))
                clock.Advance(0.01);
            PumpFor(0.002);
        }
    }

    bool Saw(PlayState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    long Count(PlayState state) const { return std::count(states.begin(), states.end(), state); }

    TempFolder folder;
    MediaFixtures media{folder};
    // For tests that move the time themselves (MakePlayer(manualClock)); it outlives the player.
    ManualClock manualClock{100};
    NullDisplaySurface surface;
    std::unique_ptr<Player> player;
    std::vector<PlayState> states;
    std::vector<std::int64_t> positions;
};

// The 25 fps clip's picture length in microseconds.
inline constexpr std::int64_t kFrameMicroseconds = 40000;

// The colour of the display image's pixel at the middle of the picture, as blue, green, red.
struct Colour
{
    int Blue = 0;
    int Green = 0;
    int Red = 0;
};

inline Colour MiddleOf(const DisplayImage& image)
{
    const std::uint8_t* pixel =
        image.Pixels.data() + static_cast<std::size_t>(image.Height / 2) * image.Stride + image.Width / 2 * 4;
    return {pixel[0], pixel[1], pixel[2]};
}

} // namespace varno::test
