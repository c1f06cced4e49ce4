// The preview player in real time, headless: each clip plays from Open to its end through a panel-sized
// null display, SDL's dummy sound driver and the machine's clock, then is sought to random points. Prints
// one line per clip with the pictures shown and dropped, the video-to-audio gap at display (95th
// percentile and largest), the player's processor and wall time against a bare decode of the same clip
// in the same run, the time from Open to the first picture and the time a seek takes to show its picture;
// a second line names the goals the clip missed. A third line gives the longest time a call of the player
// (or the delivery of its events) held the main thread while the 1080p clip was sought and paused and
// resumed twenty times each, and the time of an exact seek (the picture at the target, decoded on from
// the key frame before it) in a 1080p H.264 clip with one key frame every 250 pictures.
//
//   bench_player [--clip=NAME]   every clip, or the one named ("responsiveness" for the third line;
//                                options of other benchmarks are ignored)
#include "bare_decode.h"
#include "bench_fixture.h"
#include "devices/sdl_sound_output.h"
#include "isolated_run.h"
#include "media/library_loader.h"
#include "media/main_thread.h"
#include "player/player.h"
#include "run_series.h"
#include "timed_display_surface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace varno::bench {

namespace {

// The host panel the pictures are fitted into.
constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 360;

constexpr int kSeeks = 20;
constexpr unsigned kSeekSeed = 20261213;
// Seeks go to a key picture near the target, at most one key interval away. Targets lie farther than
// that from where the player stands, so a picture near the target is one of the new position.
constexpr double kKeyInterval = 1.0;
constexpr double kLanding = kKeyInterval + 0.1;
constexpr double kLeastJump = 2 * kLanding + 0.3;
constexpr double kPlayBetweenSeeks = 0.4;
constexpr double kSeekGiveUp = 5.0;

// Goals on a two-core machine.
constexpr double kGapP95Goal = 15, kGapMaxGoal = 40; // ms
constexpr double kCpuRatioGoal = 1.3;
constexpr double kOpenGoal = 150, kSeekGoal = 250;      // ms
constexpr double kBlockGoal = 16, kExactSeekGoal = 400; // ms
constexpr int kPausePairs = 20;
constexpr int kLongGop = 250;

struct PlayerClip
{
    const char* Name;
    ClipRecipe Recipe;
};

ClipRecipe FullHdH264Aac()
{
    ClipRecipe recipe;
    recipe.FileName = "player-1080p30-h264-aac-10s-v1.mp4";
    recipe.Width = 1920;
    recipe.Height = 1080;
    recipe.FrameRate = 30;
    recipe.VideoBitRate = 8000000;
    recipe.KeyframeInterval = static_cast<int>(kKeyInterval * recipe.FrameRate);
    return recipe;
}

ClipRecipe LongGopFullHdH264()
{
    ClipRecipe recipe = FullHdH264Aac();
    recipe.FileName = "player-1080p30-h264-gop250-10s-v1.mp4";
    recipe.KeyframeInterval = kLongGop;
    return recipe;
}

ClipRecipe HdMpeg4Mp3()
{
    ClipRecipe recipe;
    recipe.FileName = "player-720p30-mpeg4-mp3-10s-v1.avi";
    recipe.Container = "avi";
    recipe.Width = 1280;
    recipe.Height = 720;
    recipe.FrameRate = 30;
    recipe.VideoEncoder = "mpeg4";
    recipe.VideoPreset = nullptr;
    recipe.VideoBitRate = 4000000;
    recipe.KeyframeInterval = static_cast<int>(kKeyInterval * recipe.FrameRate);
    recipe.AudioEncoder = "libmp3lame";
    return recipe;
}

// Nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double part)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(part * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

struct PlaybackFigures
{
    Playback::Statistics Statistics;
    double CpuSeconds = 0;
    double WallSeconds = 0;
    double OpenMs = 0;
};

class PlayerBench
{
public:
    PlayerBench() : surface_(kPanelWidth, kPanelHeight, clock_), player_(Devices())
    {
        player_.SetOnState([this](Player&, PlayState state) {
            if (state == PlayState::End)
                ended_ = true;
        });
        player_.SetOnOpenFailed([](Player&, const std::string& message) {
            std::fprintf(stderr, "bench_player: %s\n", message.c_str());
        });
    }

    // Open to the end state in real time.
    PlaybackFigures PlayThrough(const std::string& path, double seconds)
    {
        PlaybackFigures figures;
        ended_ = false;
        surface_.ForgetPresents();
        player_.CollectStatistics(true);
        const double cpuStart = CpuSecondsSoFar();
        const double start = clock_.Now();
        Open(path);
        // The end comes as a call to the main thread, which wakes the pump; a long poll keeps the
        // benchmark's own main thread out of the player's processor time, as an idle event loop would.
        PumpMessagesUntil([&] { return ended_ || clock_.Now() - start > 2 * seconds + 10; },
                          std::chrono::milliseconds(100));
        figures.WallSeconds = clock_.Now() - start;
        figures.CpuSeconds = CpuSecondsSoFar() - cpuStart;
        figures.Statistics = player_.TakeStatistics();
        player_.CollectStatistics(false);
        player_.Stop(true);
        if (!ended_)
            throw std::runtime_error(path + ": the player did not reach the end");
        figures.OpenMs = 1000 * (surface_.FirstPresentTime() - start);
        return figures;
    }

    // The longest time in milliseconds one call of the player, or one round of its events, held the main
    // thread while the clip plays with seeks, pauses and resumes between.
    double LongestMainThreadBlock(const std::string& path, double seconds)
    {
        double longest = 0;
        auto timed = [&](const std::function<void()>& call) {
            const double start = clock_.Now();
            call();
            longest = std::max(longest, 1000 * (clock_.Now() - start));
        };
        auto pumpFor = [&](double wait) {
            const double until = clock_.Now() + wait;
            while (clock_.Now() < until) {
                timed([] { PumpMessages(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        surface_.ForgetPresents();
        timed([&] { Open(path); });
        WaitForAPicture();
        std::mt19937 random(kSeekSeed + 1);
        std::uniform_real_distribution<double> pick(0.5, seconds - 1.5);
        for (int pair = 0; pair < std::max(kSeeks, kPausePairs); ++pair) {
            if (pair < kSeeks)
                timed([&] { player_.Seek(0, false, std::llround(pick(random) * 1e6)); });
            pumpFor(0.15);
            if (pair < kPausePairs) {
                timed([&] { player_.Pause(); });
                pumpFor(0.1);
                timed([&] { player_.Resume(); });
            }
            pumpFor(0.1);
        }
        player_.Stop(true);
        return longest;
    }

    // Milliseconds each exact seek takes to put the picture at its target on the panel, paused.
    std::vector<double> ExactSeekTimes(const std::string& path, const std::vector<double>& targets)
    {
        surface_.ForgetPresents();
        Open(path, true);
        WaitForAPicture();
        std::vector<double> times;
        for (const double target : targets) {
            const double asked = clock_.Now();
            player_.Seek(kSeekExact, true, std::llround(target * 1e6));
            times.push_back(1000 * (clock_.Now() - asked));
            std::int64_t pts = -1;
            player_.CurrentFrameEx(pts);
            if (std::llabs(pts - std::llround(target * 1e6)) > 40000)
                std::printf("  exact seek to %.3f s showed %.3f s\n", target, pts / 1e6);
        }
        player_.Stop(true);
        return times;
    }

    // Milliseconds from each seek's call to the first picture of the new position on the panel.
    std::vector<double> SeekTimes(const std::string& path, double seconds)
    {
        surface_.ForgetPresents();
        Open(path);
        WaitForAPicture();
        std::mt19937 random(kSeekSeed);
        std::uniform_real_distribution<double> pick(0.5, seconds - 1.5);
        std::vector<double> times;
        double here = 0;
        for (int seek = 0; seek < kSeeks; ++seek) {
            double target;
            do
                target = pick(random);
            while (std::fabs(target - here) < kLeastJump);
            const double asked = clock_.Now();
            player_.Seek(0, false, std::llround(target * 1e6));
            const bool landed = PumpUntil(
                [&] {
                    return surface_.LastPresentTime() > asked &&
                           std::fabs(player_.Position() / 1e6 - target) <= kLanding;
                },
                kSeekGiveUp);
            times.push_back(1000 * ((landed ? surface_.LastPresentTime() : clock_.Now()) - asked));
            if (!landed)
                std::printf("  the seek to %.3f s did not land: at %.3f s\n", target,
                            player_.Position() / 1e6);
            const double shown = clock_.Now();
            PumpUntil([&] { return clock_.Now() - shown > kPlayBetweenSeeks; }, kPlayBetweenSeeks + 1);
            here = player_.Position() / 1e6;
        }
        player_.Stop(true);
        return times;
    }

private:
    PlayerDevices Devices()
    {
        PlayerDevices devices;
        devices.TimeSource = &clock_;
        devices.MakeSoundOutput = [](AudioDriver) {
            return std::make_unique<SdlSoundOutput>();
        };
        return devices;
    }

    // The open asked for last shows its first picture (the open itself goes on without the caller).
    void WaitForAPicture()
    {
        if (!PumpUntil([&] { return surface_.FirstPresentTime() > 0; }, 5))
            throw std::runtime_error("no picture after the open");
    }

    // Asks for the open; its outcome comes as an event, a failure as the open-failed one.
    void Open(const std::string& path, bool paused = false)
    {
        if (!player_.Open(path, &surface_, paused))
            throw std::runtime_error(player_.LastErrMsg());
    }

    // Pumps the main thread's calls until `done` or `limit` seconds; whether `done` came.
    bool PumpUntil(const std::function<bool()>& done, double limit)
    {
        const double start = clock_.Now();
        PumpMessagesUntil([&] { return done() || clock_.Now() - start > limit; },
                          std::chrono::milliseconds(1));
        return done();
    }

    SystemClock clock_;
    TimedDisplaySurface surface_;
    Player player_;
    bool ended_ = false;
};

std::string MissedGoals(long long dropped, double gapP95, double gapMax, double cpuRatio, double openMs,
                        double seekMax)
{
    std::string missed;
    auto miss = [&](bool met, const char* goal) {
        if (!met)
            missed += std::string(missed.empty() ? "" : ", ") + goal;
    };
    miss(dropped == 0, "no picture dropped");
    miss(gapP95 <= kGapP95Goal, "av p95 <= 15 ms");
    miss(gapMax <= kGapMaxGoal, "av max <= 40 ms");
    miss(cpuRatio <= kCpuRatioGoal, "cpu <= 1.3x decode");
    miss(openMs <= kOpenGoal, "open <= 150 ms");
    miss(seekMax <= kSeekGoal, "seek <= 250 ms");
    return missed.empty() ? "every goal met" : "missed: " + missed;
}

void MeasureClip(PlayerBench& bench, const PlayerClip& clip)
{
    bool written = false;
    const std::string path = BenchClip(clip.Recipe, written);
    if (written)
        std::printf("wrote %s\n", path.c_str());
    // First, so both sides read the clip from the cache.
    const BareDecode decoded = DecodeBare(path);
    const PlaybackFigures played = bench.PlayThrough(path, clip.Recipe.Seconds);
    const std::vector<double> seeks = bench.SeekTimes(path, clip.Recipe.Seconds);

    std::vector<double> gaps;
    for (const double gap : played.Statistics.AudioVideoGaps)
        gaps.push_back(1000 * std::fabs(gap));
    const double gapP95 = Percentile(gaps, 0.95), gapMax = Largest(gaps);
    const double cpuRatio = decoded.CpuSeconds > 0 ? played.CpuSeconds / decoded.CpuSeconds : 0;
    // Pictures the decoder skipped to catch up never reach the display's count, yet the viewer misses
    // them as much as those dropped there.
    const Playback::Statistics& statistics = played.Statistics;
    const long long dropped = std::max<long long>(statistics.Dropped, decoded.Pictures - statistics.Shown);
    const double seekP95 = Percentile(seeks, 0.95), seekMax = Largest(seeks);
    std::printf("clip=%s shown=%lld dropped=%lld av_p95_ms=%.1f av_max_ms=%.1f cpu_s=%.2f wall_s=%.2f "
                "decode_cpu_s=%.2f cpu_ratio=%.2f open_ms=%.0f seek_p95_ms=%.0f seek_max_ms=%.0f\n",
                clip.Name, static_cast<long long>(statistics.Shown), dropped, gapP95, gapMax,
                played.CpuSeconds, played.WallSeconds, decoded.CpuSeconds, cpuRatio, played.OpenMs, seekP95,
                seekMax);
    std::printf("  %ld pictures in the clip, %lld dropped at display; %s\n", decoded.Pictures,
                static_cast<long long>(statistics.Dropped),
                MissedGoals(dropped, gapP95, gapMax, cpuRatio, played.OpenMs, seekMax).c_str());
    std::fflush(stdout);
}

// The main thread's longest block during seeks, pauses and resumes, and exact seeks in a long GOP.
void MeasureResponsiveness(PlayerBench& bench)
{
    bool written = false;
    const ClipRecipe plain = FullHdH264Aac();
    const std::string path = BenchClip(plain, written);
    const double blocked = bench.LongestMainThreadBlock(path, plain.Seconds);
    const ClipRecipe longGop = LongGopFullHdH264();
    const std::string longPath = BenchClip(longGop, written);
    if (written)
        std::printf("wrote %s\n", longPath.c_str());
    // Targets late in the first key interval (picture 246 of 250 at most) and in the second.
    const std::vector<double> exact = bench.ExactSeekTimes(longPath, {8.2, 4.0, 6.5, 1.0, 9.5, 8.0});
    const double exactMax = Largest(exact);
    std::printf("clip=1080p30-h264 main_thread_block_max_ms=%.1f (%d seeks, %d pause/resume pairs) "
                "exact_seek_gop%d_max_ms=%.0f exact_seek_gop%d_p50_ms=%.0f; %s\n",
                blocked, kSeeks, kPausePairs, kLongGop, exactMax, kLongGop, Percentile(exact, 0.5),
                blocked <= kBlockGoal && exactMax <= kExactSeekGoal
                    ? "every goal met"
                    : (std::string("missed: ") + (blocked > kBlockGoal ? "main thread block <= 16 ms " : "") +
                       (exactMax > kExactSeekGoal ? "exact seek <= 400 ms" : ""))
                          .c_str());
    std::fflush(stdout);
}

// `only`: the name of the one clip to measure, empty for all.
int Run(const std::string& only)
{
    // The benchmark plays sound nowhere; a driver chosen by the caller is kept.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    av_log_set_level(AV_LOG_ERROR);
    if (!LoaderInstance().LoadLibrarySet(kPlayerLibraries))
        throw std::runtime_error(LoaderInstance().LastError());
    std::vector<PlayerClip> clips = {{"1080p30-h264-aac", FullHdH264Aac()}};
    if (avcodec_find_encoder_by_name("libmp3lame") != nullptr)
        clips.push_back({"720p30-mpeg4-mp3", HdMpeg4Mp3()});
    else
        std::printf("the MP3 encoder (libmp3lame) is missing: the 720p MPEG-4 + MP3 clip is skipped\n");
    std::printf("load average before: %s\n", LoadAverage().c_str());
    PlayerBench bench;
    for (const PlayerClip& clip : clips) {
        if (only.empty() || only == clip.Name)
            MeasureClip(bench, clip);
    }
    if (only.empty() || only == "responsiveness")
        MeasureResponsiveness(bench);
    std::printf("load average after: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace varno::bench

int main(int argc, char** argv)
{
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--clip=", 0) == 0)
            only = argument.substr(7);
    }
    try {
        return varno::bench::Run(only);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_player: %s\n", failure.what());
        return 1;
    }
}
