// Playing whole files: every picture in order, the per-picture hook, the picture of a file without
// video, the snapshot, and the threads an open file leaves behind.
#include "player_fixture.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace varno::test {
namespace {

int ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Open/stop cycles of the thread test: VARNO_PLAYER_CYCLES overrides the suite's number (set it to
// 1000 for a long run under the thread sanitizer).
int OpenStopCycles()
{
    const char* text = std::getenv("VARNO_PLAYER_CYCLES");
    const int cycles = text != nullptr ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 50;
}

TEST_F(PlayerTest, PlaysAClipToItsEndWithEveryPictureInOrder)
{
    DeadlockWatch watch("playing a clip");
    // On a clock that waits for the pictures, so that a busy machine makes none late; without the
    // sound, whose clock would move the pictures' times.
    MakePlayer(manualClock);
    player->SetDisableAudio(true);
    player->CollectStatistics(true);
    std::mutex mutex;
    std::vector<std::int64_t> hooked;
    player->SetHook(true);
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
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, 144);
    EXPECT_NEAR(duration, 2000000, 100000);
    // The last picture shown, its time runs out and the position stops at the duration.
    DriveWithThePictures(manualClock, manualClock.Now(), 0.04,
                         [&] { return Saw(PlayState::End) && player->Position() == duration; });
    PumpFor(0.05);
    EXPECT_EQ(player->TakeStatistics().Dropped, 0);
    EXPECT_EQ(surface.PresentedCount(), 50);
    player->Stop(true);
    PumpMessages();
    EXPECT_EQ((std::vector<PlayState>{PlayState::Play, PlayState::End, PlayState::Stop}), states);
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), duration);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(hooked.size(), 50u);
    for (std::size_t i = 0; i < hooked.size(); ++i)
        EXPECT_NEAR(hooked[i], static_cast<std::int64_t>(i) * kFrameMicroseconds, 1000) << i;
}

// A decoder that takes longer than a picture to deliver the first one (a large picture, a busy
// machine) must not make that picture count as late: the picture after it would be skipped.
TEST_F(PlayerTest, ASlowFirstPictureCostsNoPictureAfterIt)
{
    DeadlockWatch watch("a slow first picture");
    MakePlayer(manualClock);
    player->SetDisableAudio(true);
    player->CollectStatistics(true);
    constexpr double kFirstPictureTakes = 0.2;
    std::atomic<int> hooked{0};
    player->SetHook(true);
    player->SetOnHook([&](Player&, Bitmap&, std::int64_t) {
        if (hooked++ == 0)
            manualClock.Advance(kFirstPictureTakes);
    });
    const double opened = manualClock.Now();
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    DriveWithThePictures(manualClock, opened + kFirstPictureTakes, 0.04, [&] { return Saw(PlayState::End); });
    player->Stop(true);
    EXPECT_EQ(hooked.load(), 50);
    EXPECT_EQ(surface.PresentedCount(), 50);
    EXPECT_EQ(player->TakeStatistics().Dropped, 0);
}

TEST_F(PlayerTest, WhatTheHookDrawsIsShown)
{
    DeadlockWatch watch("drawing hook");
    player->SetHook(true);
    player->SetOnHook([](Player&, Bitmap& picture, std::int64_t) {
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                std::uint8_t* pixel = picture.Row(y) + 3 * x;
                pixel[0] = 0;   // blue
                pixel[1] = 0;   // green
                pixel[2] = 255; // red
            }
    });
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= 5; }));
    const auto image = surface.LastImage();
    ASSERT_TRUE(image);
    const Colour middle = MiddleOf(*image);
    EXPECT_GT(middle.Red, 200);
    EXPECT_LT(middle.Green, 60);
    EXPECT_LT(middle.Blue, 60);
}

// The planar hook comes first, on the picture's own YUV 4:2:0 planes; what it paints is shown, and when it
// answers that no bitmap is needed the picture hook is not called at all.
TEST_F(PlayerTest, WhatThePlanarHookPaintsIsShownAndItMaySpareThePictureHook)
{
    DeadlockWatch watch("planar hook");
    for (const bool needsBitmap : {true, false}) {
        SCOPED_TRACE(needsBitmap);
        std::atomic<int> bitmaps{0};
        std::atomic<bool> planesAsExpected{true};
        player->SetHook(true);
        player->SetOnHook([&](Player&, Bitmap&, std::int64_t) { ++bitmaps; });
        player->SetOnPlanarHook([&](Player&, PicturePlanes& picture, std::int64_t) {
            planesAsExpected = planesAsExpected && picture.Format == AV_PIX_FMT_YUV420P &&
                               picture.Width == 176 && picture.Height == 144;
            // Red: luma 81, chroma 90 and 240.
            const int values[] = {81, 90, 240};
            for (int plane = 0; plane < 3; ++plane) {
                const int rows = plane == 0 ? picture.Height : picture.Height / 2;
                const int columns = plane == 0 ? picture.Width : picture.Width / 2;
                for (int y = 0; y < rows; ++y)
                    std::fill_n(picture.Data[plane] + y * picture.Linesize[plane], columns,
                                static_cast<std::uint8_t>(values[plane]));
            }
            return needsBitmap;
        });
        ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
        const int presented = surface.PresentedCount();
        ASSERT_TRUE(PumpUntil([&] { return surface.PresentedCount() >= presented + 5; }));
        const auto image = surface.LastImage();
        ASSERT_TRUE(image);
        const Colour middle = MiddleOf(*image);
        EXPECT_GT(middle.Red, 200);
        EXPECT_LT(middle.Green, 60);
        EXPECT_LT(middle.Blue, 60);
        EXPECT_TRUE(planesAsExpected);
        EXPECT_EQ(bitmaps > 0, needsBitmap);
        player->Stop(true);
        player->SetOnPlanarHook(nullptr);
        player->SetOnHook(nullptr);
    }
}

TEST_F(PlayerTest, AThrowingHookIsLoggedAndThePictureStaysAsDecoded)
{
    DeadlockWatch watch("throwing hook");
    MakePlayer(manualClock);
    player->SetDisableAudio(true);
    LogCapture log;
    player->SetHook(true);
    // Paints before it throws: nothing of a failed hook may reach the screen.
    player->SetOnHook([](Player&, Bitmap& picture, std::int64_t) {
        for (int y = 0; y < picture.Height(); ++y)
            std::fill(picture.Row(y), picture.Row(y) + 3 * picture.Width(), 0);
        throw std::runtime_error("the brush broke");
    });
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    DriveWithThePictures(manualClock, manualClock.Now(), 0.04, [&] { return Saw(PlayState::End); });
    EXPECT_TRUE(log.Has("Error occurs OnHook: the brush broke"));
    EXPECT_EQ(surface.PresentedCount(), 50);
    const auto image = surface.LastImage();
    ASSERT_TRUE(image);
    const Colour middle = MiddleOf(*image);
    EXPECT_GT(middle.Red + middle.Green + middle.Blue, 60) << "the hook's black reached the screen";
}

TEST_F(PlayerTest, AFileWithoutVideoPlaysWithItsWaveformAndReportsItsPositions)
{
    DeadlockWatch watch("audio only");
    int width = 0, height = 0;
    std::int64_t duration = 0;
    player->SetOnFileOpen([&](Player&, std::int64_t d, int w, int h, int&, int&) {
        duration = d;
        width = w;
        height = h;
    });
    ASSERT_TRUE(OpenAndWait(media.AudioOnly(), false)) << player->LastErrMsg();
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_NEAR(duration, 1500000, 50000);
    std::int64_t pts = 0;
    const Bitmap& snapshot = player->CurrentFrameEx(pts);
    EXPECT_EQ(snapshot.Width(), 0);
    EXPECT_EQ(snapshot.Height(), 0);
    EXPECT_EQ(pts, -1);

    bool sawWhite = false;
    EXPECT_TRUE(PumpUntil([&] {
        const auto image = surface.LastImage();
        if (image && !sawWhite)
            for (std::size_t i = 0; i < image->Pixels.size() && !sawWhite; i += 4)
                sawWhite =
                    image->Pixels[i] == 255 && image->Pixels[i + 1] == 255 && image->Pixels[i + 2] == 255;
        return Saw(PlayState::End);
    }));
    EXPECT_TRUE(PumpUntil([&] { return player->Position() == duration; }, 1)) << player->Position();
    PumpFor(0.05);
    EXPECT_TRUE(sawWhite);
    EXPECT_GT(surface.PresentedCount(), 20);
    ASSERT_GT(positions.size(), 10u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), duration);
}

TEST_F(PlayerTest, TheSnapshotHasTheVideoSizeAndItsTime)
{
    DeadlockWatch watch("snapshot");
    std::int64_t pts = 0;
    EXPECT_EQ(player->CurrentFrameEx(pts).Width(), 0) << "nothing open";
    EXPECT_EQ(pts, -1);
    ASSERT_TRUE(OpenAndWait(media.VideoWithAudio(), false)) << player->LastErrMsg();
    ASSERT_TRUE(PumpUntil([&] { return player->Position() > 500000; }));
    const Bitmap& snapshot = player->CurrentFrameEx(pts);
    EXPECT_EQ(snapshot.Width(), 176);
    EXPECT_EQ(snapshot.Height(), 144);
    EXPECT_GT(pts, 400000);
    EXPECT_LT(pts, 2000000);
    EXPECT_EQ(pts % kFrameMicroseconds, 0);
}

TEST_F(PlayerTest, StopEndsEveryThreadOfTheFile)
{
    DeadlockWatch watch("open and stop cycles", std::chrono::seconds(1800));
    const std::string clip = media.VideoWithAudio();
    // The first open loads what the libraries keep for the process.
    ASSERT_TRUE(OpenAndWait(clip, false)) << player->LastErrMsg();
    player->Stop(true);
    const int before = ThreadCount();
    const int cycles = OpenStopCycles();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        ASSERT_TRUE(player->Open(clip, &surface, cycle % 2 == 0)) << player->LastErrMsg();
        if (cycle % 3 == 0)
            PumpFor(0.01);
        player->Stop(true);
        ASSERT_EQ(ThreadCount(), before) << "after cycle " << cycle;
    }
    EXPECT_EQ(player->State(), PlayState::Stop);
}

} // namespace
} // namespace varno::test
