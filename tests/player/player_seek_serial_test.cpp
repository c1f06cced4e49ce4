// Seeks by serial number: a failed seek leaves the pictures running, a seek while paused shows exactly
// the picture asked for, and the snapshot is the picture on screen.
#include "player_fixture.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

// 176 x 144 MPEG-4 at 25 fps, 2 s, one key picture at the start: every seek decodes on from it.
MediaFileRecipe OneKeyPictureRecipe()
{
    MediaFileRecipe recipe;
    VideoTrack video;
    video.KeyInterval = 100;
    video.BFrames = 0;
    recipe.Video = video;
    return recipe;
}

TEST_F(PlayerTest, AFailedSeekAfterAGoodOneLeavesThePicturesRunning)
{
    DeadlockWatch watch("a failed seek");
    // The MP4 reader refuses a seek to a byte position.
    const std::string clip = folder.File("clip.mp4");
    WriteMediaFile(clip, OneKeyPictureRecipe());
    player->SetDisableAudio(true);
    ASSERT_TRUE(OpenAndWait(clip, false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 2; }));
    player->Seek(0, true, 200000);
    player->Seek(kSeekByte, true, 1000);
    const int presented = surface.PresentedCount();
    const std::int64_t position = player->Position();
    EXPECT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= presented + 5; }, 5))
        << "the picture froze at " << surface.PresentedCount();
    EXPECT_GT(player->Position(), position);
}

TEST_F(PlayerTest, ASeekWhilePausedShowsThePictureAtTheTarget)
{
    DeadlockWatch watch("exact seeks while paused");
    const std::string clip = folder.File("onekey.avi");
    WriteMediaFile(clip, OneKeyPictureRecipe());
    ASSERT_TRUE(OpenAndWait(clip, true)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return Saw(PlayState::Pause); }));
    const struct
    {
        std::int64_t Target;
        std::int64_t Picture; // the picture the target falls in
    } cases[] = {
        {1200000, 1200000}, {520000, 520000}, {1230000, 1200000}, {1960000, 1960000}, {40000, 40000}, {0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target);
        const int presented = surface.PresentedCount();
        player->Seek(0, true, c.Target);
        std::int64_t pts = -1;
        player->CurrentFrameEx(pts);
        EXPECT_EQ(pts, c.Picture);
        EXPECT_EQ(player->ShownPictureTime(), c.Picture);
        EXPECT_FALSE(player->Seeking());
        EXPECT_EQ(player->Position(), c.Picture);
        EXPECT_GT(surface.PresentedCount(), presented);
        PumpFor(0.1);
        EXPECT_EQ(player->Position(), c.Picture) << "held there";
    }
    EXPECT_EQ(player->State(), PlayState::Pause);
    // A seek left to land is on its way until its picture is on screen.
    player->Seek(0, false, 1800000);
    EXPECT_TRUE(player->Seeking());
    EXPECT_TRUE(PumpUntil([&] { return !player->Seeking(); }));
    EXPECT_EQ(player->ShownPictureTime(), 1800000);
}

TEST_F(PlayerTest, APlayingExactSeekStartsAtTheTarget)
{
    DeadlockWatch watch("an exact seek while playing");
    const std::string clip = folder.File("onekey.avi");
    WriteMediaFile(clip, OneKeyPictureRecipe());
    ASSERT_TRUE(OpenAndWait(clip, false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 2; }));
    player->Seek(kSeekExact, true, 1400000);
    std::int64_t pts = -1;
    player->CurrentFrameEx(pts);
    EXPECT_EQ(pts, 1400000);
}

TEST_F(PlayerTest, ThePausedSnapshotIsThePictureOnScreen)
{
    DeadlockWatch watch("a paused snapshot");
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return player->Position() > 400000; }));
    player->Pause();
    PumpFor(0.3); // the decoder has queued the pictures after the one shown
    std::int64_t pts = -1;
    const Bitmap& snapshot = player->CurrentFrameEx(pts);
    EXPECT_EQ(pts, player->Position());
    const std::shared_ptr<const DisplayImage> shown = surface.LastImage();
    ASSERT_TRUE(shown);
    // The panel shows the picture scaled; its middle pixel and the snapshot's agree.
    const Colour onScreen = MiddleOf(*shown);
    const std::uint8_t* middle = snapshot.Row(snapshot.Height() / 2) + snapshot.Width() / 2 * 3;
    EXPECT_NEAR(middle[0], onScreen.Blue, 24);
    EXPECT_NEAR(middle[1], onScreen.Green, 24);
    EXPECT_NEAR(middle[2], onScreen.Red, 24);
}

// A seek asked for as soon as the file shows its first picture is carried out.
TEST_F(PlayerTest, ASeekRightAfterTheFirstPictureLands)
{
    DeadlockWatch watch("a seek after the first picture");
    ASSERT_TRUE(player->Open(media.VideoWithAudio(), &surface, false));
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() > 0; }));
    player->Seek(0, false, 1500000);
    EXPECT_TRUE(PumpUntil([&] { return player->Position() >= 1000000; }, 0.3)) << player->Position();
}

} // namespace
} // namespace varno::test
