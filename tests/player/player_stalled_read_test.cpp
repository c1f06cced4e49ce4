// A file from a server that stops sending halfway: the player plays what came and stops at once when
// asked, though its read thread waits for bytes that never come.
#include "player_fixture.h"
#include "stalling_http_server.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace varno::test {
namespace {

TEST_F(PlayerTest, StopReturnsWhileTheReadWaitsForBytesThatNeverCome)
{
    DeadlockWatch watch("stop during a stalled read", std::chrono::seconds(60));
    std::ifstream in(media.VideoWithAudio(), std::ios::binary);
    const std::string clip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    StallingHttpServer server(clip.substr(0, clip.size() / 2));

    ASSERT_TRUE(OpenAndWait(server.Url("clip.avi"), false)) << player->LastErrMsg();
    EXPECT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 3; }, 5));
    PumpFor(0.3); // the reader has taken all there is and waits
    EXPECT_FALSE(Saw(PlayState::End));
    const auto stopping = std::chrono::steady_clock::now();
    player->Stop(true);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(3));
    PumpMessages(); // the stop's event was posted before Stop returned
    EXPECT_EQ(player->State(), PlayState::Stop);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), PlayState::Stop);
}

} // namespace
} // namespace varno::test
