// Keeping the audio in step with the input's timestamps: silence before late audio, discarded samples
// of early audio, and drift compensated by resampling.
#include "audio_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// The sync settings under test, with the messages of verbosity 3.
AudioPathSettings SyncSettings(int method, double driftThreshold = 0.1)
{
    AudioPathSettings settings;
    settings.SyncMethod = method;
    settings.DriftThreshold = driftThreshold;
    settings.Verbose = 3;
    return settings;
}

struct SyncCase
{
    std::string Name;
    int Method;
    double SyncTime;
    bool AtStart;
    int Silence;   // output samples of silence before the block
    int Discarded; // leading samples of the block dropped
    bool AtStartAfter;
    std::string Line; // logged at verbosity 3, "" for none
    double DriftThreshold = 0.1;
    AVSampleFormat Input = AV_SAMPLE_FMT_S16;
};

TEST(AudioSync, InsertsSilenceOrDiscardsSamplesWhereTheTimestampsSaySo)
{
    const int block = 4800;
    const SyncCase cases[] = {
        {"audio starting 0.5 s late", 1, 0.5, true, 24000, 0, false, "adding 24000 audio samples of silence"},
        {"8-bit audio starting late gets 8-bit silence", 1, 0.5, true, 24000, 0, false,
         "adding 24000 audio samples of silence", 0.1, AV_SAMPLE_FMT_U8},
        {"timestamps beginning below zero", 1, -0.01, true, 0, 480, false, "discarding 480 audio samples"},
        {"a block wholly before zero", 1, -1.0, true, 0, block, true, "discarding 48000 audio samples"},
        {"less than 50 samples off at the start", 1, 0.001, true, 0, 0, false, ""},
        {"late within the drift threshold after the start", 1, 0.05, false, 0, 0, false, ""},
        {"late beyond the drift threshold after the start", 1, 0.2, false, 9600, 0, false,
         "adding 9600 audio samples of silence"},
        {"early beyond the drift threshold after the start", 100, -0.2, false, 0, block, false,
         "discarding 9600 audio samples"},
        {"late within a larger drift threshold", 1, 0.2, false, 0, 0, false, "", 0.3},
        {"no sync method", 0, 0.5, true, 0, 0, true, ""},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.Name);
        AudioOutput output({"pcm_s16le", 48000, 2});
        auto path = output.Path(SyncSettings(c.Method, c.DriftThreshold));
        FramePtr samples = SineBlock(c.Input, 48000, 2, block);
        bool atStart = c.AtStart;
        path->EncodeBlock(*samples, c.SyncTime, atStart);
        path->Flush();

        EXPECT_EQ(atStart, c.AtStartAfter);
        EXPECT_EQ(output.Log().size(), c.Line.empty() ? 0u : 1u);
        if (!c.Line.empty()) {
            EXPECT_TRUE(output.Logged(LogLevel::Verbose, c.Line)) << output.Log()[0].second;
        }
        const auto decoded = output.Decoded();
        const std::size_t kept = block - c.Discarded;
        for (const auto& channel : decoded) {
            ASSERT_EQ(channel.size(), c.Silence + kept);
            for (int i = 0; i < c.Silence; ++i)
                ASSERT_EQ(channel[i], 0) << "sample " << i;
            for (std::size_t i = 0; i < kept; ++i) {
                ASSERT_NEAR(channel[c.Silence + i],
                            RawSample(*samples, 0, c.Discarded + i) / FullScale(c.Input), 1e-9)
                    << "sample " << i;
            }
        }
    }
}

TEST(AudioSync, SilenceAndDiscardsCountAtTheInputsOwnRate)
{
    // 24 kHz mono to 48 kHz stereo: 0.25 s late is 6000 input samples, 12000 output samples of silence.
    AudioOutput output({"pcm_s16le", 48000, 2});
    auto path = output.Path(SyncSettings(1));
    FramePtr samples = SineBlock(AV_SAMPLE_FMT_S16, 24000, 1, 2400);
    bool atStart = true;
    path->EncodeBlock(*samples, 0.25, atStart);
    path->Flush();

    EXPECT_TRUE(output.Logged(LogLevel::Verbose, "adding 12000 audio samples of silence"));
    const auto decoded = output.Decoded();
    std::size_t firstSound = 0;
    while (firstSound < decoded[0].size() && std::fabs(decoded[0][firstSound]) < 0.01)
        ++firstSound;
    EXPECT_NEAR(double(firstSound), 12000, 20);
    EXPECT_NEAR(double(decoded[0].size()), 12000 + 4800, 4);
}

// Blocks of 1024 samples for `seconds`; from the second block on the timestamps claim `drift` samples
// more than the samples so far.
std::size_t FeedDrifting(AudioPath& path, int drift, double seconds)
{
    const int total = static_cast<int>(seconds * 48000);
    bool atStart = true;
    for (int first = 0; first < total; first += 1024) {
        FramePtr block = SineBlock(AV_SAMPLE_FMT_S16, 48000, 2, 1024, first);
        path.EncodeBlock(*block, (first + (first > 0 ? drift : 0)) / 48000.0, atStart);
    }
    path.Flush();
    return static_cast<std::size_t>((total + 1023) / 1024 * 1024);
}

bool StartsAndEnds(const std::string& line, const std::string& start, const std::string& end)
{
    return line.starts_with(start) && line.ends_with(end);
}

TEST(AudioSync, CompensatesDriftWithinTheThresholdByResampling)
{
    struct DriftCase
    {
        int Method;
        std::string FirstCompensation;
        int Stretch; // samples gained over 3 s; a small method limits each second's correction
    };
    for (const DriftCase& c :
         {DriftCase{100, " compensation:80 in:48000", 80}, DriftCase{10, " compensation:10 in:48000", 30}}) {
        SCOPED_TRACE(c.Method);
        AudioOutput output({"pcm_s16le", 48000, 2});
        auto path = output.Path(SyncSettings(c.Method));
        const std::size_t fed = FeedDrifting(*path, 80, 3);

        ASSERT_FALSE(output.Log().empty());
        EXPECT_TRUE(
            StartsAndEnds(output.Log()[0].second, "compensating audio timestamp drift:", c.FirstCompensation))
            << output.Log()[0].second;
        for (const auto& line : output.Log())
            EXPECT_TRUE(line.second.starts_with("compensating audio timestamp drift:")) << line.second;
        // The output was stretched by the drift, in small steps instead of a gap of silence.
        const auto decoded = output.Decoded();
        EXPECT_NEAR(double(decoded[0].size()), double(fed + c.Stretch), 8);
        EXPECT_NEAR(Frequency(decoded[0], 48000), 1000, 1);
    }
}

} // namespace
} // namespace varno::test
