/*
 * Checks SdlSoundOutput against SDL's silent driver. Open must report the wanted format and stay
 * paused until SetPlaying(true), after which the callback receives blocks of the format's buffer
 * size. Close must stop the callbacks and may be called twice. Opening and playing must leave the
 * SIGINT and SIGTERM handlers as they were. Failed opens must give a reason and leave the object
 * able to open again.
 */
#include "devices/sdl_sound_output.h"
#include "support/scoped_environment_variable.h"
#include "wait_until.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace varno::test {
namespace {

// SDL's silent driver: it pulls sound at the pace of a real card, so the tests never reach one.
class SdlSoundOutputTest : public testing::Test
{
protected:
    // Built before each test body runs, so every Open in these tests uses the dummy driver.
    ScopedEnvironmentVariable driver_{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(SdlSoundOutputTest, PlaysTheWantedFormatUntilClosed)
{
    const SoundFormat cases[] = {{44'100, 2, 1024}, {48'000, 1, 1024}};
    for (const SoundFormat& wanted : cases) {
        SCOPED_TRACE(wanted.SampleRate);
        SdlSoundOutput output;
        // Atomic because the callback runs on SDL's audio thread while the test thread reads these
        // counters.
        std::atomic<int> blocks = 0;
        std::atomic<int> lastLength = 0;
        SoundFormat obtained;
        std::string error;
        ASSERT_TRUE(output.Open(
            wanted,
            [&](std::uint8_t*, int length) {
                lastLength = length;
                ++blocks;
            },
            obtained, error))
            << error;
        EXPECT_EQ(obtained.SampleRate, wanted.SampleRate);
        EXPECT_EQ(obtained.Channels, wanted.Channels);
        EXPECT_EQ(obtained.Samples, wanted.Samples);
        EXPECT_EQ(output.LatencyBytes(), wanted.BufferBytes());

        // Fifty milliseconds with no block shows that Open leaves the device paused.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(blocks, 0) << "opened paused";
        output.SetPlaying(true);
        // Three blocks show the callback is being called repeatedly; WaitUntil polls for up to its
        // ten-second default.
        EXPECT_TRUE(WaitUntil([&] { return blocks >= 3; }));
        EXPECT_EQ(lastLength, wanted.BufferBytes());

        output.Close();
        // Taken right after Close: any later increment would mean a callback ran after Close
        // returned.
        const int closedAt = blocks;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(blocks, closedAt) << "no block after Close";
        // A second Close on an already closed output must be harmless.
        output.Close();
    }
}

// Sound must not cost the program its signals: the session and `kill` still end a window that played some.
TEST_F(SdlSoundOutputTest, LeavesTheProcessesSignalsAlone)
{
    // Only sa_handler is compared; the handlers are read before Open and again once playback has
    // started.
    struct sigaction before[2] = {}, after[2] = {};
    const int signals[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    SdlSoundOutput output;
    SoundFormat obtained;
    std::string error;
    ASSERT_TRUE(output.Open(
        {44'100, 2, 1024}, [](std::uint8_t*, int) {}, obtained, error))
        << error;
    output.SetPlaying(true);
    for (int i = 0; i < 2; ++i) {
        sigaction(signals[i], nullptr, &after[i]);
        EXPECT_EQ(after[i].sa_handler, before[i].sa_handler) << "signal " << signals[i];
    }
    output.Close();
}

TEST_F(SdlSoundOutputTest, FailsWithTheDevicesReason)
{
    SdlSoundOutput output;
    SoundFormat obtained;
    std::string error;
    {
        // The inner scope limits the unknown driver name to this Open, and the reason must mention
        // that name.
        ScopedEnvironmentVariable absurd("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_FALSE(output.Open(
            {44'100, 2, 1024}, [](std::uint8_t*, int) {}, obtained, error));
        EXPECT_NE(error.find("no-such-driver"), std::string::npos) << error;
    }
    error.clear();
    // Zero channels must be refused even with the dummy driver accepting everything else.
    EXPECT_FALSE(output.Open(
        {44'100, 0, 1024}, [](std::uint8_t*, int) {}, obtained, error));
    EXPECT_FALSE(error.empty());

    // The same object, after two failed opens, must still open normally.
    EXPECT_TRUE(output.Open(
        {44'100, 2, 1024}, [](std::uint8_t*, int) {}, obtained, error))
        << "a failed open leaves nothing behind: " << error;
}

} // namespace
} // namespace varno::test
