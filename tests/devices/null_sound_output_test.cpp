/*
 * Checks the sound output that plays to no device: Open reports the format it will use, with 1024
 * samples per block when none is asked for, and refuses formats outside its limits; while playing,
 * its thread asks the callback for one block per block period of the given clock, never ahead of
 * it and without making up time spent paused.
 */
#include "devices/clock.h"
#include "devices/manual_clock.h"
#include "devices/null_sound_output.h"
#include "wait_until.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace varno::test {
namespace {

// Counts the blocks asked for and fills each with its number.
struct BlockCounter
{
    std::atomic<int> blocks = 0;
    std::atomic<int> lastLength = 0;

    SoundCallback Callback()
    {
        return [this](std::uint8_t* stream, int length) {
            // Block n is filled with byte n, so the buffer the output kept last shows which block
            // it was.
            std::fill(stream, stream + length, static_cast<std::uint8_t>(++blocks));
            lastLength = length;
        };
    }
};

// Long enough for the output's thread (it polls every 2 ms on a manual clock) to do what it would do.
void LetTheThreadRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

TEST(NullSoundOutput, PlaysTheWantedFormatWithOneBlockOfLatency)
{
    struct Case
    {
        SoundFormat wanted;
        SoundFormat expected;
    };
    const Case cases[] = {
        {{44'100, 2, 1024}, {44'100, 2, 1024}},
        {{48'000, 1, 0}, {48'000, 1, 1024}},
        {{8'000, 6, 256}, {8'000, 6, 256}},
    };
    ManualClock clock;
    for (const Case& c : cases) {
        NullSoundOutput output(clock);
        SoundFormat obtained;
        std::string error;
        ASSERT_TRUE(output.Open(
            c.wanted, [](std::uint8_t*, int) {}, obtained, error))
            << error;
        EXPECT_EQ(obtained.SampleRate, c.expected.SampleRate);
        EXPECT_EQ(obtained.Channels, c.expected.Channels);
        EXPECT_EQ(obtained.Samples, c.expected.Samples);
        // One block of two-byte samples per channel: 44 100 Hz stereo at 1024 samples gives 1024 x
        // 2 x 2 = 4096 bytes.
        EXPECT_EQ(output.LatencyBytes(), c.expected.Samples * c.expected.Channels * 2);
    }
}

TEST(NullSoundOutput, RefusesFormatsNoDeviceCanPlay)
{
    const SoundFormat cases[] = {
        {0, 2, 1024}, {44'100, 0, 1024}, {44'100, 9, 1024}, {44'100, 2, -1}, {44'100, 2, 70'000}};
    ManualClock clock;
    for (const SoundFormat& wanted : cases) {
        NullSoundOutput output(clock);
        SoundFormat obtained;
        std::string error;
        EXPECT_FALSE(output.Open(
            wanted, [](std::uint8_t*, int) {}, obtained, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(NullSoundOutput, AsksForABlockEachPeriodOfItsClockWhilePlaying)
{
    ManualClock clock(100);
    NullSoundOutput output(clock);
    BlockCounter counter;
    SoundFormat obtained;
    std::string error;
    ASSERT_TRUE(output.Open({8'000, 2, 800}, counter.Callback(), obtained, error)) << error; // 0.1 s blocks

    clock.Advance(1);
    LetTheThreadRun();
    EXPECT_EQ(counter.blocks, 0) << "opened paused";

    output.SetPlaying(true);
    // Playing starts with one block at once, before the clock moves.
    ASSERT_TRUE(WaitUntil([&] { return counter.blocks == 1; })) << "the first block right away";
    clock.Advance(0.35);
    // 0.35 s covers three more whole 0.1 s periods, so blocks 2 to 4 follow and the remaining half
    // period waits.
    ASSERT_TRUE(WaitUntil([&] { return counter.blocks == 4; }));
    LetTheThreadRun();
    EXPECT_EQ(counter.blocks, 4) << "nothing ahead of the clock";
    // 800 samples x 2 channels x 2 bytes = 3200 bytes per block.
    EXPECT_EQ(counter.lastLength, 3200);
    EXPECT_EQ(output.BytesConsumed(), 4 * 3200);
    EXPECT_EQ(output.LastBuffer(), std::vector<std::uint8_t>(3200, 4));

    output.SetPlaying(false);
    clock.Advance(1);
    LetTheThreadRun();
    EXPECT_EQ(counter.blocks, 4) << "no block while paused";

    output.SetPlaying(true);
    // Resuming again gives one block at once, not the ten periods the clock moved while paused.
    ASSERT_TRUE(WaitUntil([&] { return counter.blocks == 5; }));
    LetTheThreadRun();
    EXPECT_EQ(counter.blocks, 5) << "the paused time is not made up in a burst";
    clock.Advance(0.1);
    ASSERT_TRUE(WaitUntil([&] { return counter.blocks == 6; }));

    output.Close();
    const int closedAt = counter.blocks;
    clock.Advance(1);
    LetTheThreadRun();
    EXPECT_EQ(counter.blocks, closedAt) << "no block after Close";
    // Closing an already closed output is allowed.
    output.Close();
}

TEST(NullSoundOutput, ConsumesInRealTimeOnTheSystemClock)
{
    NullSoundOutput output(DefaultClock());
    BlockCounter counter;
    SoundFormat obtained;
    std::string error;
    ASSERT_TRUE(output.Open({8'000, 1, 80}, counter.Callback(), obtained, error)) << error; // 10 ms blocks

    const auto start = std::chrono::steady_clock::now();
    output.SetPlaying(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    output.SetPlaying(false);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // At 10 ms a block the count should be near elapsed / 0.010; the upper bound allows for the
    // block given at once on starting, the lower one leaves room for a busy machine.
    const double periods = elapsed / 0.010;
    EXPECT_LE(counter.blocks, periods + 1) << "never ahead of real time";
    EXPECT_GE(counter.blocks, periods / 2) << "keeps up with real time";
}

} // namespace
} // namespace varno::test
