// A seek made while paused ends on the picture at its target however it follows an open in pause or
// other paused seeks, with picture filters in the way.
#include "player_fixture.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace varno::test {
namespace {

// 176 x 144 MPEG-4 at 25 fps, 2 s, a key picture every 12.
MediaFileRecipe ClipRecipe()
{
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    return recipe;
}

// The fixture's surface, taking its time over every picture as a busy machine's would: the picture
// after one being presented is decoded and queued before that one is on screen.
class SlowSurface final : public DisplaySurface
{
public:
    explicit SlowSurface(NullDisplaySurface& inner) : inner_(inner) {}

    bool Open(int width, int height, std::string& error) override
    {
        return inner_.Open(width, height, error);
    }
    int AreaWidth() const override { return inner_.AreaWidth(); }
    int AreaHeight() const override { return inner_.AreaHeight(); }
    void Present(std::shared_ptr<const DisplayImage> image) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        inner_.Present(std::move(image));
    }
    void Close() override { inner_.Close(); }
    void SetResizeHandler(std::function<void(int width, int height)> handler) override
    {
        inner_.SetResizeHandler(std::move(handler));
    }

private:
    NullDisplaySurface& inner_;
};

// Holds the decoding thread on the first picture it hands to the hook until Release, so a seek can be
// asked for while an open is still to queue its pictures.
class FirstPictureGate
{
public:
    void Arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        released_ = false;
        passed_ = false;
    }
    void Picture()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (passed_)
            return;
        passed_ = true;
        held_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    bool Held()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    bool passed_ = true;
};

class PausedSeekTest : public PlayerTest
{
protected:
    std::int64_t ShownPts()
    {
        std::int64_t pts = -1;
        player->CurrentFrameEx(pts);
        return pts;
    }
};

// Every reopening in pause is followed at once by a seek, before the open has queued its pictures: the
// seek's picture is the one left on screen, not the picture after it.
TEST_F(PausedSeekTest, ASeekRightAfterAPausedOpenEndsOnItsTarget)
{
    DeadlockWatch watch("seeks right after paused opens");
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, ClipRecipe());
    player->SetDisableAudio(true);
    player->SetAdditions(PictureAdditions{"hflip", kNoSubtitleStream, "", ""});
    FirstPictureGate gate;
    player->SetHook(true);
    player->SetOnHook([&](Player&, Bitmap&, std::int64_t) { gate.Picture(); });
    SlowSurface slow(surface);
    for (const std::int64_t target : {1200000, 520000, 1600000, 80000}) {
        SCOPED_TRACE(target);
        gate.Arm();
        ASSERT_TRUE(player->Open(clip, &slow, true));
        ASSERT_TRUE(PumpUntil([&] { return player->State() != PlayState::Opening && gate.Held(); }));
        PumpMessages();
        player->Seek(kSeekExact, false, target);
        // The seek is carried out while the open's first picture waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.Release();
        EXPECT_TRUE(PumpUntil([&] { return ShownPts() == target; })) << ShownPts();
        PumpFor(0.3);
        EXPECT_EQ(ShownPts(), target) << "held there";
    }
}

// Paused exact seeks to alternating times, each asked for twice in a row as a paused redraw does, with
// picture filters that hold pictures back: each ends showing the picture at its target.
TEST_F(PausedSeekTest, AlternatingPausedSeeksThroughFiltersEndOnTheirTargets)
{
    DeadlockWatch watch("alternating paused seeks");
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, ClipRecipe());
    player->SetDisableAudio(true);
    for (const char* filters : {"hflip", "yadif"}) {
        SCOPED_TRACE(filters);
        player->SetAdditions(PictureAdditions{filters, kNoSubtitleStream, "", ""});
        ASSERT_TRUE(OpenAndWait(clip, true)) << player->LastErrMsg();
        // The last picture too, which filters that look at the next picture give up only at their end.
        for (const std::int64_t target : {1200000, 480000, 1960000, 520000, 1200000, 0, 1960000, 1240000}) {
            SCOPED_TRACE(target);
            player->Seek(kSeekExact, false, target);
            player->Seek(kSeekExact, true, target);
            EXPECT_EQ(ShownPts(), target);
        }
    }
}

} // namespace
} // namespace varno::test
