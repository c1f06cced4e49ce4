// The player's controls on an open file: opening paused, pause and resume, and seeks.
#include "player_fixture.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

// clip25.avi: pictures that are each a key frame (motion JPEG), 176 x 144 at 25 fps, 2 s, no sound.
MediaFileRecipe AllIntraRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.Codec = "mjpeg";
    video.BitRate = 2000000;
    recipe.Video = video;
    return recipe;
}

TEST_F(PlayerTest, OpenedPausedItShowsTheFirstPicturesAndWaits)
{
    DeadlockWatch watch("open paused");
    MakePlayer(manualClock);
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), true)) << player->LastErrMsg();
    // However late the display gets to them (a busy machine), pictures shown while paused are not
    // dropped as late.
    manualClock.Advance(1.0);
    ASSERT_TRUE(PumpUntil([&] { return Saw(PlayState::Pause) && surface.PresentedCount() >= 2; }))
        << "pause reported: " << Saw(PlayState::Pause) << ", pictures shown: " << surface.PresentedCount();
    // Playing, then paused; a receiver that has not looked in between hears the pause alone.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), PlayState::Pause);
    EXPECT_TRUE(states == std::vector<PlayState>{PlayState::Pause} ||
                (states == std::vector<PlayState>{PlayState::Play, PlayState::Pause}));
    // The position is the second picture's and stays there.
    EXPECT_TRUE(PumpUntil([&] { return player->Position() == kFrameMicroseconds; }, 1)) << player->Position();
    PumpFor(0.3);
    EXPECT_EQ(surface.PresentedCount(), 2);
    EXPECT_EQ(player->Position(), kFrameMicroseconds);
    EXPECT_EQ(player->State(), PlayState::Pause);

    player->Resume();
    Drive(manualClock, 0.6);
    EXPECT_GT(player->Position(), 400000);
    EXPECT_GT(surface.PresentedCount(), 5);
}

// The pictures of a paused position are shown when they are there, not when a playing clock would
// reach them: here the clock never moves.
TEST_F(PlayerTest, OpenedPausedOnAStillClockItShowsBothPictures)
{
    DeadlockWatch watch("open paused on a still clock");
    MakePlayer(manualClock);
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), true)) << player->LastErrMsg();
    EXPECT_TRUE(PumpUntil([&] { return Saw(PlayState::Pause) && surface.PresentedCount() >= 2; }))
        << "pause reported: " << Saw(PlayState::Pause) << ", pictures shown: " << surface.PresentedCount();
    EXPECT_TRUE(PumpUntil([&] { return player->Position() == kFrameMicroseconds; }, 1)) << player->Position();
}

TEST_F(PlayerTest, PausingWhilePausedOrResumingWhilePlayingReportsNothing)
{
    DeadlockWatch watch("repeated pause and resume");
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 3; }));
    player->Resume();
    player->Pause();
    player->Pause();
    PumpFor(0.1);
    player->Resume();
    player->Resume();
    PumpFor(0.1);
    EXPECT_EQ((std::vector<PlayState>{PlayState::Play, PlayState::Pause, PlayState::Resume}), states);
    EXPECT_EQ(player->State(), PlayState::Resume);
}

TEST_F(PlayerTest, PauseFreezesTheClockAndThePosition)
{
    DeadlockWatch watch("pause on a manual clock");
    ManualClock& clock = manualClock;
    MakePlayer(clock);
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    Drive(clock, 0.6);
    ASSERT_GT(player->Position(), 200000);
    player->Pause();
    PumpFor(0.05); // a picture being drawn when the pause came
    const std::int64_t position = player->Position();
    const int presented = surface.PresentedCount();
    const std::size_t reported = positions.size();
    Drive(clock, 1.0); // more than the rest of the clip
    PumpFor(0.3);
    EXPECT_EQ(player->Position(), position);
    EXPECT_EQ(surface.PresentedCount(), presented);
    EXPECT_EQ(positions.size(), reported);
    EXPECT_FALSE(Saw(PlayState::End));

    player->Resume();
    Drive(clock, 0.4);
    EXPECT_GT(player->Position(), position + 200000);
    // The pictures may have lagged the sound when the pause came and catch up now, but the second
    // the clock moved while paused is not played.
    EXPECT_LT(player->Position(), position + 900000) << "the pause's time was played as well";
    EXPECT_GT(surface.PresentedCount(), presented + 3);
}

TEST_F(PlayerTest, ASeekBeyondTheEndLandsAtTheEnd)
{
    DeadlockWatch watch("seek beyond the end");
    std::int64_t duration = 0;
    player->SetOnFileOpen([&](Player&, std::int64_t d, int, int, int&, int&) { duration = d; });
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 2; }));
    player->Seek(0, true, 60 * 1000000LL);
    EXPECT_TRUE(PumpUntil([&] { return Saw(PlayState::End); }, 5));
    EXPECT_TRUE(PumpUntil([&] { return player->Position() == duration; }, 1)) << player->Position();
    PumpFor(0.05);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), duration);
}

TEST_F(PlayerTest, ASeekToTheStartShowsTheFirstPicture)
{
    DeadlockWatch watch("seek to the start");
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return player->Position() > 800000; }));
    player->Pause();
    const int presented = surface.PresentedCount();
    player->Seek(0, true, 0);
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() > presented && player->Position() == 0; }, 5))
        << player->Position();
    std::int64_t pts = -1;
    player->CurrentFrameEx(pts);
    EXPECT_EQ(pts, 0);
    EXPECT_EQ(player->State(), PlayState::Pause);
}

// A host rewinding at the end seeks without waiting and pauses at once: the player still stops at the
// new position, with its picture shown and no other after it.
TEST_F(PlayerTest, APauseRightAfterASeekShowsTheSeeksPicture)
{
    DeadlockWatch watch("pause right after a seek");
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return Saw(PlayState::End); }, 10));
    const int presented = surface.PresentedCount();
    player->Seek(kSeekAny, false, 0);
    player->Pause();
    ASSERT_TRUE(PumpUntil(
        [&] { return surface.PresentedCount() > presented && player->Position() <= kFrameMicroseconds; }, 5))
        << player->Position();
    PumpFor(0.3);
    std::int64_t pts = -1;
    player->CurrentFrameEx(pts);
    EXPECT_EQ(pts, 0);
    EXPECT_EQ(player->Position(), 0) << "held at the start";
    EXPECT_EQ(surface.PresentedCount(), presented + 1) << "the seek's picture and no other";
    EXPECT_EQ(player->State(), PlayState::Pause);
}

// The end is reported once each time playing reaches it: not again while the player waits there, and
// again after a rewind played to the end.
TEST_F(PlayerTest, TheEndIsReportedOncePerReachingIt)
{
    DeadlockWatch watch("the end, reported once");
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return Saw(PlayState::End); }, 10));
    PumpFor(0.3);
    EXPECT_EQ(Count(PlayState::End), 1);
    player->Seek(0, true, 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(PlayState::End) == 2; }, 10));
    PumpFor(0.3);
    EXPECT_EQ(Count(PlayState::End), 2);
}

TEST_F(PlayerTest, ASeekLandsWithinAPictureOfItsTarget)
{
    DeadlockWatch watch("seeks on a clip of key frames");
    const std::string clip = folder.File("clip25.avi");
    WriteMediaFile(clip, AllIntraRecipe());
    ASSERT_TRUE(OpenAndWait(clip, true)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return Saw(PlayState::Pause); }));
    for (const std::int64_t target : {1000000LL, 520000LL, 1960000LL, 40000LL, 1230000LL}) {
        SCOPED_TRACE(target);
        player->Seek(0, true, target);
        ASSERT_TRUE(
            PumpUntil([&] { return std::llabs(player->Position() - target) < kFrameMicroseconds; }, 5))
            << player->Position();
        std::int64_t pts = -1;
        player->CurrentFrameEx(pts);
        EXPECT_LT(std::llabs(pts - target), kFrameMicroseconds);
    }
}

} // namespace
} // namespace varno::test
