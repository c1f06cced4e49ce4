// Closing a file while its subtitle thread waits: for a packet, for the display to take one of its few
// decoded cues, or for the pause to end. Every close must wake it and return, and leave the player free
// for the next file.
#include "fixtures/subtitled_clip.h"
#include "player_fixture.h"

#include <gtest/gtest.h>
#include <random>

namespace varno::test {
namespace {

bool IsTheCuesMagenta(const Colour& colour)
{
    return colour.Red > 200 && colour.Green < 60 && colour.Blue > 200;
}

TEST_F(PlayerTest, ClosingAtAnyPointOfTheSubtitleThreadsWaitReturnsPromptly)
{
    DeadlockWatch watch("subtitle close");
    const std::string path = folder.File("subtitled.mkv");
    WriteSubtitledClip(path, {});

    // The cues are decoded and drawn: the subtitle thread runs (it idles while paused).
    ASSERT_TRUE(OpenAndWait(path, false)) << player->LastErrMsg();
    EXPECT_EQ(player->Probe().SubtitleStreamCount(), 1);
    EXPECT_TRUE(PumpUntil([&] {
        const auto image = surface.LastImage();
        return image && IsTheCuesMagenta(MiddleOf(*image));
    })) << "no cue was ever shown";
    constexpr std::chrono::seconds kBound{2};
    std::chrono::steady_clock::duration longestStop{};
    auto stop = [&](const std::string& what) {
        DeadlockWatch stopWatch(what, kBound);
        const auto start = std::chrono::steady_clock::now();
        player->Stop(true);
        longestStop = std::max(longestStop, std::chrono::steady_clock::now() - start);
    };
    stop("stop while playing");

    // Short, varying plays, so that the closes land at different points of the thread's waits.
    std::mt19937 random(29);
    std::uniform_int_distribution<int> playMilliseconds(0, 60);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(OpenAndWait(path, false)) << player->LastErrMsg();
        {
            // A close that left the player's lock held froze exactly these.
            DeadlockWatch callsWatch("pause and snapshot after close " + std::to_string(round), kBound);
            player->Pause();
            player->CurrentFrame();
        }
        player->Resume();
        PumpFor(playMilliseconds(random) / 1000.0);
        if (round % 2 == 1)
            player->Pause(); // the thread idles in its pause
        stop("stop " + std::to_string(round));
    }
    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(longestStop).count();
    RecordProperty("longest_stop_ms", static_cast<int>(longestMs));
    EXPECT_LT(longestMs, 1000);
}

} // namespace
} // namespace varno::test
