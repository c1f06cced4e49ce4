/*
 * Runs the player end to end on a generated clip with both video and audio. The fixture loads the
 * media libraries and builds a player whose sound goes to a null output on the default clock. It
 * records the player's state and position events into vectors. The test opens a file and pumps the
 * main thread's messages until a condition holds or the time runs out. It then checks what the
 * events, the hook and the null surface saw.
 */
#include "devices/null_display_surface.h"
#include "devices/null_sound_output.h"
#include "fixtures/media_fixtures.h"
#include "media/library_loader.h"
#include "media/main_thread.h"
#include "player/player.h"
#include "support/deadlock_watch.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace varno {
namespace {

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoaderInstance().LoadLibrarySet(kPlayerLibraries)) << LoaderInstance().LastError();
        PlayerDevices devices;
        // Whatever driver is asked for, the sound output is a null device driven by the default
        // clock.
        devices.MakeSoundOutput = [](AudioDriver) { return std::make_unique<NullSoundOutput>(DefaultClock()); };
        player = std::make_unique<Player>(devices);
        player->SetOnState([this](Player&, PlayState state) { states.push_back(state); });
        player->SetOnPosition([this](Player&, std::int64_t pts) { positions.push_back(pts); });
    }

    bool PumpUntil(const std::function<bool()>& done, double seconds = 10)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The deadline is wall time on the steady clock; seconds = 10 stops pumping about ten
        // seconds after the call.
        PumpMessagesUntil([&] { return done() || std::chrono::steady_clock::now() > until; });
        // done() is asked once more after pumping, so a timeout returns false unless the condition
        // became true at the very end.
        return done();
    }
    bool Saw(PlayState state) const { return std::find(states.begin(), states.end(), state) != states.end(); }

    test::TempFolder folder;
    test::MediaFixtures media{folder};
    NullDisplaySurface surface;
    std::unique_ptr<Player> player;
    std::vector<PlayState> states;
    std::vector<std::int64_t> positions;
};

TEST_F(PlayerTest, PlaysAClipToItsEndWithEveryPictureInOrder)
{
    test::DeadlockWatch watch("playing a clip");
    std::mutex mutex;
    std::vector<std::int64_t> hooked;
    player->SetHook(true);
    // hooked is shared with the check at the end, which takes the same mutex before reading it.
    player->SetOnHook([&](Player&, Bitmap&, std::int64_t pts) {
        std::lock_guard<std::mutex> lock(mutex);
        hooked.push_back(pts);
    });
    std::int64_t duration = 0;
    int width = 0, height = 0;
    player->SetOnFileOpen([&](Player&, std::int64_t d, int w, int h, int&, int&) {
        duration = d;
        width = w;
        height = h;
    });
    ASSERT_TRUE(player->Open(media.VideoWithAudio(), &surface, false)) << player->LastErrMsg();
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
    // The duration is in microseconds: 2,000,000 is 2 s, allowed to be off by 0.1 s.
    EXPECT_NEAR(duration, 2000000, 100000);
    EXPECT_TRUE(PumpUntil([&] { return Saw(PlayState::End); }));
    player->Stop(true);
    EXPECT_TRUE(Saw(PlayState::Stop));
    std::lock_guard<std::mutex> lock(mutex);
    // 2 s at 25 pictures a second gives 50 hooked pictures, whose times must not go backwards.
    EXPECT_EQ(hooked.size(), 50u);
    EXPECT_TRUE(std::is_sorted(hooked.begin(), hooked.end()));
    EXPECT_GE(surface.PresentedCount(), 45);
}

} // namespace
} // namespace varno
