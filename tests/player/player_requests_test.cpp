// Requests to the player while it works: opens that replace an open still in progress, and a stop with
// waiting from an event handler.
#include "player_fixture.h"
#include "stalling_http_server.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

// Today's code ran a second Play inside the first open's wait (a nested open); now every open is a request
// and the latest one wins.
TEST_F(PlayerTest, PlayTwiceDuringAnOpenThatStallsOpensTheLatestFileOnly)
{
    DeadlockWatch watch("opens during a stalled open", std::chrono::seconds(60));
    StallingHttpServer silent("", false);
    std::vector<std::string> opened;
    std::vector<std::string> failed;
    player->SetOnFileOpen(
        [&](Player& sender, std::int64_t, int, int, int&, int&) { opened.push_back(sender.FileName()); });
    player->SetOnOpenFailed([&](Player&, const std::string& message) { failed.push_back(message); });
    // Two clicks on Play that reach the main thread while the first open waits for the server.
    const std::string clip = media.VideoWithAudio();
    PostToMainThread([&] { EXPECT_TRUE(player->Open(silent.Url("second.avi"), &surface, false)); });
    PostToMainThread([&] { EXPECT_TRUE(player->Open(clip, &surface, false)); });
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(player->Open(silent.Url("first.avi"), &surface, false));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100)) << "Open waited";
    EXPECT_EQ(player->State(), PlayState::Opening);
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 3; }, 10));
    PumpFor(0.1);
    EXPECT_EQ(opened, std::vector<std::string>{clip});
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(player->FileName(), clip);
}

TEST_F(PlayerTest, AStopThatWaitsCanComeFromAnEventHandler)
{
    DeadlockWatch watch("stop from a handler");
    bool stopped = false;
    player->SetOnState([&](Player& sender, PlayState state) {
        states.push_back(state);
        if (state == PlayState::Play && !stopped) {
            sender.Stop(true);
            stopped = true;
        }
    });
    ASSERT_TRUE(player->Open(media.VideoWithAudio(), &surface, false));
    ASSERT_TRUE(PumpUntil([&] { return stopped && Saw(PlayState::Stop); }, 10));
    EXPECT_EQ(player->State(), PlayState::Stop);
    EXPECT_EQ((std::vector<PlayState>{PlayState::Play, PlayState::Stop}), states);
}

TEST_F(PlayerTest, AFailedOpenArrivesAsAnEventWithItsMessage)
{
    DeadlockWatch watch("a failed open");
    std::vector<std::string> failed;
    player->SetOnOpenFailed([&](Player&, const std::string& message) { failed.push_back(message); });
    const std::string missing = folder.File("missing.avi");
    ASSERT_TRUE(player->Open(missing, &surface, false));
    ASSERT_TRUE(PumpUntil([&] { return !failed.empty(); }, 10));
    EXPECT_EQ(failed, std::vector<std::string>{player->LastErrMsg()});
    EXPECT_EQ(failed.front().rfind(missing + ": ", 0), 0u) << failed.front();
    EXPECT_EQ(player->State(), PlayState::Stop);
}

} // namespace
} // namespace varno::test
