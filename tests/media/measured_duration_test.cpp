// Measuring a guessed duration within its limits: read whole, read at the end, or scaled from the part
// read; a stated duration left alone; the caller's interrupt obeyed; damaged files measured without a
// crash or a hang.
#include "fixtures/damaged_copies.h"
#include "fixtures/decoded_video.h"
#include "fixtures/media_fixtures.h"
#include "media/av_handles.h"
#include "media/measured_duration.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class MeasuredDurationTest : public ::testing::Test
{
protected:
    void SetUp() override { test::LoadMediaLibraries(); }

    // `path` opened with its stream parameters found, as the probe, the engine and the player open it.
    static InputContextPtr Open(const std::string& path)
    {
        AVFormatContext* opened = nullptr;
        if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
            return nullptr;
        InputContextPtr context(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0)
            return nullptr;
        return context;
    }

    // live.mkv: MPEG-4 video and MP2 sound, 6 s each, written as a live stream: no duration, and a guess
    // from the bit rate far too long.
    std::string LiveMatroska()
    {
        test::MediaFileRecipe recipe;
        recipe.Video = test::VideoTrack{};
        recipe.Video->Seconds = 6;
        recipe.Audio = {test::AudioTrack{}};
        recipe.Audio[0].Seconds = 6;
        recipe.MuxerOptions = {{"live", "1"}};
        const std::string path = folder.File("live.mkv");
        test::WriteMediaFile(path, recipe);
        return path;
    }

    test::TempFolder folder;
    test::MediaFixtures fixtures{folder};
};

TEST_F(MeasuredDurationTest, TheLimitsChooseHowTheDurationIsRead)
{
    const std::string raw = fixtures.RawVideoStream();
    const std::string live = LiveMatroska();
    const double rawSeconds = test::MediaFixtures::kRawVideoStreamPictures / 30.0;
    const double liveSeconds = 6.0 + 1152.0 / 44100; // the sound's last frame is whole

    DurationReadLimits small;
    small.WholeFileBytes = 128 << 10;
    small.EndBytes = 64 << 10;
    DurationReadLimits noTime;
    noTime.Time = 0ms;
    struct Case
    {
        const char* name;
        std::string path;
        DurationReadLimits limits;
        DurationSource source;
        double seconds;
        double tolerance;
    };
    const Case cases[] = {
        {"a raw stream read whole", raw, {}, DurationSource::WholeFile, rawSeconds, 0.001},
        // The encoder spends more on the first pictures, so the scaled length falls short; the library's
        // guess is 0.02 s.
        {"a raw stream larger than the part read is scaled", raw, small, DurationSource::Extrapolated,
         rawSeconds, rawSeconds * 0.25},
        {"a container with timestamps read whole", live, {}, DurationSource::WholeFile, liveSeconds, 0.04},
        {"a container with timestamps larger than the part read is read at its end", live, small,
         DurationSource::LastPackets, liveSeconds, 0.04},
        {"no time for reading leaves the guess", raw, noTime, DurationSource::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputContextPtr context = Open(c.path);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(DurationIsGuessed(*context));
        const std::int64_t guess = context->duration;

        EXPECT_EQ(MeasureGuessedDuration(context.get(), c.path, c.limits), c.source);
        if (c.source == DurationSource::Unknown) {
            EXPECT_EQ(context->duration, guess);
            continue;
        }
        EXPECT_FALSE(DurationIsGuessed(*context));
        EXPECT_NEAR(context->duration / 1e6, c.seconds, c.tolerance);
        const AVStream& first = *context->streams[0];
        EXPECT_NEAR(av_q2d(first.time_base) * first.duration, c.seconds, c.tolerance);
    }
}

TEST_F(MeasuredDurationTest, AStatedDurationIsKept)
{
    const std::string clip = fixtures.VideoWithAudio();
    InputContextPtr context = Open(clip);
    ASSERT_NE(context, nullptr);
    const std::int64_t stated = context->duration;
    EXPECT_EQ(MeasureGuessedDuration(context.get(), clip), DurationSource::Container);
    EXPECT_EQ(context->duration, stated);
}

// A player closed while it opens a file ends the measuring through the context's interrupt callback.
TEST_F(MeasuredDurationTest, TheCallersInterruptStopsTheMeasuring)
{
    const std::string raw = fixtures.RawVideoStream();
    InputContextPtr context = Open(raw);
    ASSERT_NE(context, nullptr);
    const std::int64_t guess = context->duration;
    int calls = 0;
    context->interrupt_callback = {[](void* count) { return ++*static_cast<int*>(count) > 3 ? 1 : 0; },
                                   &calls};
    EXPECT_EQ(MeasureGuessedDuration(context.get(), raw), DurationSource::Unknown);
    EXPECT_GT(calls, 3);
    EXPECT_EQ(context->duration, guess);
}

TEST_F(MeasuredDurationTest, DamagedCopiesAreMeasuredWithinTheTimeLimit)
{
    const std::string whole = test::ReadTextFile(fixtures.RawVideoStream());
    const std::vector<test::DamagedCopy> copies =
        test::DamagedCopies(whole, {{"a third", whole.size() / 3}, {"two thirds", whole.size() * 2 / 3}},
                            {{1, 3, 0}, {2, 40, 0}, {3, 4, 8}}, 64);
    DurationReadLimits limits;
    limits.Time = 500ms;
    for (const test::DamagedCopy& copy : copies) {
        SCOPED_TRACE(copy.Label);
        const std::string path = folder.File("damaged.m1v");
        test::WriteTextFile(path, copy.Bytes);
        InputContextPtr context = Open(path);
        if (context == nullptr)
            continue;
        const auto began = Clock::now();
        const DurationSource source = MeasureGuessedDuration(context.get(), path, limits);
        EXPECT_LT(Clock::now() - began, limits.Time + 500ms);
        if (source == DurationSource::Unknown || source == DurationSource::Container)
            continue;
        EXPECT_GT(context->duration, 0);
        if (copy.Label.starts_with("cut")) {
            // What is left, as the decoder counts its pictures; the cut one may count or not.
            const double left = static_cast<double>(test::DecodeVideoFile(path).size()) / 30;
            EXPECT_NEAR(context->duration / 1e6, left, 1.0 / 30 + 0.001);
        }
    }
}

} // namespace
} // namespace varno
