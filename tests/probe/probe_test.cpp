/*
 * Exercises MediaProbe against generated fixture files, either loaded by the probe itself or
 * opened elsewhere and attached, then reads counts, stream records and the file record. Each
 * failure is checked twice: as LastError text, and as the one message the probe itself sent
 * through the fixture's logger hook. Getters called before any load, with an index out of range,
 * or with one of the wrong kind return -1 or empty defaults. Further cases cover the codec lock
 * not blocking stream-information searches, bad or unreadable paths, names that look like protocol
 * URLs, ownership of attached contexts, and unloaded libraries.
 */
#include "media/codec_lock.h"
#include "media/file_names.h"
#include "media/library_loader.h"
#include "media/unicode_io.h"
#include "probe/media_probe.h"
#include "probe_test_support.h"
#include "support/scoped_current_folder.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno {
namespace {

using test::ProbeTest;

// Gives the byte count the file system reports, against which the probe's FileSize is compared;
// std::filesystem::file_size throws on a missing path, so it is only called on files the test
// made.
std::int64_t SizeOnDisk(const std::string& path)
{
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// The codec lock covers codec open and close only: a file's stream information search, which reads
// the file and may take long on a slow disk, never waits for it, and several run side by side.
TEST_F(ProbeTest, StreamInformationIsSearchedWhileAnotherThreadHoldsTheCodecLock)
{
    // Three fixtures of different kinds, so the searches that run side by side differ in
    // container.
    const std::string sources[] = {fixtures.VideoWithAudio(), fixtures.AudioOnly(), fixtures.StreamOnly()};
    // The test holds the codec lock while the probes run, so a probe that needed it during its
    // search would block until the loop below lets go.
    std::unique_lock held(CodecLock());
    std::vector<std::future<bool>> probes;
    for (const std::string& source : sources) {
        // std::launch::async gives each probe its own thread; a deferred launch would run them one
        // by one on the waiting thread and test nothing about the lock.
        probes.push_back(std::async(std::launch::async, [source] {
            MediaProbe probe;
            return probe.LoadFile(source);
        }));
    }
    for (std::size_t index = 0; index < probes.size(); ++index) {
        // The twenty-second bound turns a probe that blocks on the lock into a failure instead of
        // a hung run.
        const bool done = probes[index].wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(done) << sources[index] << " waited for the codec lock";
        // On a timeout the lock is released, so the blocked probe can finish and get() returns
        // instead of deadlocking; owns_lock prevents a second unlock when more than one probe
        // timed out.
        if (!done && held.owns_lock())
            held.unlock();
        EXPECT_TRUE(probes[index].get()) << sources[index];
    }
}

TEST_F(ProbeTest, AFileWithVideoAndAudio)
{
    MediaProbe probe;
    const std::string path = fixtures.VideoWithAudio();
    ASSERT_TRUE(probe.LoadFile(path)) << probe.LastError();
    // LoadFile opened the container itself, so the probe owns it and will close it, unlike a
    // context given through AttachContext.
    EXPECT_TRUE(probe.OwnsContext());
    EXPECT_EQ(probe.FileSize(), SizeOnDisk(path));
    EXPECT_EQ(probe.StreamCount(), 2);
    EXPECT_EQ(probe.ProgramCount(), 0);
    EXPECT_EQ(probe.VideoStreamCount(), 1);
    EXPECT_EQ(probe.AudioStreamCount(), 1);
    EXPECT_EQ(probe.SubtitleStreamCount(), 0);
    // Indexes are positions in the container's stream list, and -1 stands for a kind the file
    // lacks.
    EXPECT_EQ(probe.VideoStreamIndex(), 0);
    EXPECT_EQ(probe.AudioStreamIndex(), 1);
    EXPECT_EQ(probe.SubtitleStreamIndex(), -1);
    EXPECT_EQ(probe.DefaultStreamIndex(), 0);
    EXPECT_EQ(probe.DefaultStartTime(), 0);
    EXPECT_EQ(probe.GetFileName(), path);
    EXPECT_EQ(probe.GetFormatName(), "avi");
    EXPECT_TRUE(probe.IsVideoStream(0));
    EXPECT_FALSE(probe.IsAudioStream(0));
    EXPECT_TRUE(probe.IsAudioStream(1));

    // Expected sizes and audio values come from the recipe the fixture was written from, so a
    // change to the recipe moves the test with it.
    const test::VideoTrack made = *test::MediaFixtures::VideoWithAudioRecipe().Video;
    const VideoStreamInfo video = probe.GetVideoStreamInfo(-1);
    EXPECT_EQ(video.Width, made.Width);
    EXPECT_EQ(video.Height, made.Height);
    EXPECT_EQ(video.FrameRate.num, 25);
    EXPECT_EQ(video.FrameRate.den, 1);
    EXPECT_EQ(video.PixelFormat, AV_PIX_FMT_YUV420P);
    // The codec text is the short codec name followed by its long name in parentheses.
    EXPECT_EQ(video.Codec, "mpeg4(MPEG-4 part 2)");
    EXPECT_EQ(video.StartTimeUS, 0);
    EXPECT_EQ(video.DurationUS, 2000000);
    // 50 ticks × 1/25 s = 2 s, the same length that DurationUS gives as 2,000,000 µs.
    EXPECT_EQ(video.Duration, 50) << "in the stream's time base of 1/25";
    EXPECT_FLOAT_EQ(video.DisplayAspectRatio, 176.0f / 144.0f);
    EXPECT_TRUE(video.Language.empty());

    const test::AudioTrack sound = test::MediaFixtures::VideoWithAudioRecipe().Audio[0];
    const AudioStreamInfo audio = probe.GetAudioStreamInfo(-1);
    EXPECT_EQ(audio.SampleRate, sound.SampleRate);
    EXPECT_EQ(audio.Channels, sound.Channels);
    EXPECT_EQ(audio.BitRate, sound.BitRate);
    EXPECT_EQ(audio.Codec, "mp2(MP2 (MPEG audio layer 2))");
    EXPECT_GE(audio.SampleFormat, 0);
    EXPECT_NEAR(audio.DurationUS, 2000000, 30000);

    const FileStreamInfo file = probe.GetFileStreamInfo();
    EXPECT_EQ(file.StartTime, 0);
    EXPECT_NEAR(file.Duration, 2000000, 30000);
    EXPECT_GT(file.BitRate, 0);
    EXPECT_EQ(file.Timestamp, 0);
    // -1 and the empty title mean the fixture carries no tags; TagsOfTheContainerAndItsStreams
    // checks a tagged file.
    EXPECT_EQ(file.Year, -1);
    EXPECT_TRUE(file.Title.empty());
    // A successful load followed by valid queries logs nothing from the probe itself.
    EXPECT_TRUE(FromProbe(&probe).empty());
}

TEST_F(ProbeTest, AnAudioOnlyFileHasNoVideoRecord)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.AudioOnly()));
    EXPECT_EQ(probe.VideoStreamIndex(), -1);
    EXPECT_EQ(probe.VideoStreamCount(), 0);
    EXPECT_EQ(probe.DefaultStreamIndex(), 0);

    // Asking for video in a file without any gives a record of -1 and empty values, plus one
    // logged error that LastError repeats.
    const VideoStreamInfo video = probe.GetVideoStreamInfo(-1);
    EXPECT_EQ(video.Width, -1);
    EXPECT_EQ(video.Height, -1);
    EXPECT_EQ(video.DisplayAspectRatio, -1.0f);
    EXPECT_EQ(video.FrameRate.num, -1);
    EXPECT_TRUE(video.Codec.empty());
    ASSERT_EQ(FromProbe(&probe).size(), 1u);
    EXPECT_EQ(FromProbe(&probe)[0].text, "no video stream.");
    EXPECT_EQ(FromProbe(&probe)[0].level, LogLevel::Error);
    EXPECT_EQ(probe.LastError(), "no video stream.");

    const AudioStreamInfo audio = probe.GetAudioStreamInfo(-1);
    EXPECT_EQ(audio.SampleRate, 22050);
    EXPECT_EQ(audio.Channels, 1);
    EXPECT_EQ(audio.DurationUS, 1500000);
    EXPECT_EQ(audio.StartTimeUS, -1) << "this container gives no start time";
}

TEST_F(ProbeTest, WrongStreamIndexesAreLoggedAndGiveDefaults)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.VideoWithAudio()));
    struct Case
    {
        std::function<bool()> call; // true when the result is the default
        std::string message;
    };
    // Each case hits one kind of mistake: an index past the stream count, an index of the wrong
    // kind, or -1 given to the Is checks, where it is invalid, although the Get calls take -1 as
    // the default stream.
    const Case cases[] = {
        {[&] { return probe.GetVideoStreamInfo(2).Width == -1; }, "stream index #2 is invalid."},
        {[&] { return probe.GetAudioStreamInfo(7).SampleRate == -1; }, "stream index #7 is invalid."},
        {[&] { return probe.GetVideoStreamInfo(1).Width == -1; }, "stream #1 is not video stream."},
        {[&] { return probe.GetAudioStreamInfo(0).Channels == -1; }, "stream #0 is not audio stream."},
        {[&] { return !probe.IsAudioStream(-1); }, "stream index #-1 is invalid."},
        {[&] { return !probe.IsVideoStream(2); }, "stream index #2 is invalid."},
    };
    for (const Case& c : cases) {
        // logged is cleared before each case, so exactly one message per bad call can be required.
        logged.clear();
        EXPECT_TRUE(c.call()) << c.message;
        ASSERT_EQ(FromProbe(&probe).size(), 1u) << c.message;
        EXPECT_EQ(FromProbe(&probe)[0].text, c.message);
        EXPECT_EQ(FromProbe(&probe)[0].level, LogLevel::Error);
        EXPECT_EQ(probe.LastError(), c.message);
    }
}

TEST_F(ProbeTest, WithoutAFileEveryGetterGivesDefaultsAndSaysSo)
{
    MediaProbe probe;
    // Size, count and index getters give -1 before any load.
    EXPECT_EQ(probe.FileSize(), -1);
    EXPECT_EQ(probe.StreamCount(), -1);
    EXPECT_EQ(probe.AudioStreamIndex(), -1);
    EXPECT_EQ(probe.DefaultStreamIndex(), -1);
    const std::function<bool()> getters[] = {
        [&] { return probe.GetFileStreamInfo().Duration == -1; },
        [&] { return probe.GetAudioStreamInfo(-1).SampleRate == -1; },
        [&] { return probe.GetVideoStreamInfo(0).Width == -1; },
        [&] { return !probe.IsAudioStream(0); },
        [&] { return !probe.IsVideoStream(0); },
        [&] { return probe.GetFileName().empty(); },
        [&] { return probe.GetFormatName().empty(); },
        [&] { return probe.GetInfoText().empty(); },
    };
    // Each getter is checked on its own after clearing logged, and the one message it leaves is a
    // warning, not the error that bad indexes give.
    for (const auto& getter : getters) {
        logged.clear();
        EXPECT_TRUE(getter());
        ASSERT_EQ(FromProbe(&probe).size(), 1u);
        EXPECT_EQ(FromProbe(&probe)[0].text, "file not loaded.");
        EXPECT_EQ(FromProbe(&probe)[0].level, LogLevel::Warning);
    }
}

TEST_F(ProbeTest, TwoAudioStreamsOfDifferentLengths)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.TwoAudioStreams()));
    EXPECT_EQ(probe.AudioStreamCount(), 2);
    // The two audio streams sit at 1 and 2, and AudioStreamIndex gives the first of them.
    EXPECT_EQ(probe.AudioStreamIndex(), 1);
    const AudioStreamInfo first = probe.GetAudioStreamInfo(1);
    const AudioStreamInfo second = probe.GetAudioStreamInfo(2);
    EXPECT_EQ(first.Language, "eng");
    EXPECT_EQ(second.Language, "ger");
    // Each stream keeps its own length, 1 s and 2 s.
    EXPECT_NEAR(first.DurationUS, 1000000, 30000);
    EXPECT_NEAR(second.DurationUS, 2000000, 30000);
}

TEST_F(ProbeTest, TagsOfTheContainerAndItsStreams)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.Tagged()));
    const FileStreamInfo file = probe.GetFileStreamInfo();
    EXPECT_EQ(file.Title, "Varno Fixture");
    EXPECT_EQ(file.Comment, "generated");
    EXPECT_EQ(file.Author, "") << "the file has an artist, not an author";
    EXPECT_EQ(file.Year, 2010);
    EXPECT_EQ(file.Track, 3);
    EXPECT_EQ(file.Timestamp, 1272717296) << "2010-05-01 12:34:56 UTC";
    // Language tags are read per stream, so video and audio may differ.
    EXPECT_EQ(probe.GetVideoStreamInfo(-1).Language, "eng");
    EXPECT_EQ(probe.GetAudioStreamInfo(-1).Language, "fre");
}

TEST_F(ProbeTest, AStreamOnlyContainerGetsItsSizeFromTheDisk)
{
    MediaProbe probe;
    const std::string path = fixtures.StreamOnly();
    // The format is forced by name here, so no detection takes place.
    ASSERT_TRUE(probe.LoadFile(path, "image2")) << probe.LastError();
    EXPECT_EQ(probe.FormatContext()->pb, nullptr)
        << "the container reads the file by name and reports no size";
    // The container reports no size, yet FileSize still matches the file on disk.
    EXPECT_EQ(probe.FileSize(), SizeOnDisk(path));
    EXPECT_EQ(probe.ForcedFormat(), "image2");
    EXPECT_EQ(probe.GetVideoStreamInfo(-1).Width, 64);
    // Closing also forgets the forced format.
    probe.CloseFile();
    EXPECT_TRUE(probe.ForcedFormat().empty());
}

TEST_F(ProbeTest, AnUnknownFormatNameIsRefusedWithoutAMessage)
{
    MediaProbe probe;
    // An unknown format name fails before any file is opened: LastError is set, nothing is logged,
    // and no context is left behind.
    EXPECT_FALSE(probe.LoadFile(fixtures.VideoWithAudio(), "nosuchformat"));
    EXPECT_EQ(probe.LastError(), "Unknown input format: nosuchformat");
    EXPECT_TRUE(FromProbe(&probe).empty());
    EXPECT_EQ(probe.FormatContext(), nullptr);
}

TEST_F(ProbeTest, BadFilesAreRefusedWithTheLibrarysReason)
{
    // A folder with a media file's name, so the operating system's error comes through.
    std::filesystem::create_directory(folder.File("folder.avi"));
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("missing.avi"), "No such file or directory"},
        {fixtures.Empty(), "Invalid data found when processing input"},
        {fixtures.TextAsAvi(), "Invalid data found when processing input"},
        {fixtures.TruncatedMp4(), "Invalid data found when processing input"},
        {folder.File("folder.avi"), "Is a directory"},
        {"/proc/self/mem", "I/O error"}, // opens, but its first bytes cannot be read
    };
    // Each failure gives the path, a colon and the library's error text, both in LastError and in
    // one logged error, and leaves the probe as if nothing had been loaded.
    for (const auto& [path, reason] : cases) {
        MediaProbe probe;
        logged.clear();
        EXPECT_FALSE(probe.LoadFile(path)) << path;
        EXPECT_EQ(probe.LastError(), path + ": " + reason);
        ASSERT_EQ(FromProbe(&probe).size(), 1u) << path;
        EXPECT_EQ(FromProbe(&probe)[0].text, path + ": " + reason);
        EXPECT_EQ(FromProbe(&probe)[0].level, LogLevel::Error);
        EXPECT_EQ(probe.FormatContext(), nullptr);
        EXPECT_EQ(probe.StreamCount(), -1);
        EXPECT_TRUE(probe.GetInfoText().empty());
    }
}

TEST_F(ProbeTest, AnUnreadableFileIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    const std::string path = folder.File("locked.avi");
    std::filesystem::copy_file(fixtures.VideoWithAudio(), path);
    ::chmod(path.c_str(), 0);
    MediaProbe probe;
    EXPECT_FALSE(probe.LoadFile(path));
    EXPECT_EQ(probe.LastError(), path + ": Permission denied");
}

TEST_F(ProbeTest, ATruncatedAviOpensWithWhatIsLeft)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.TruncatedAvi())) << probe.LastError();
    EXPECT_EQ(probe.StreamCount(), 2);
    // The cut file still loads with both streams and an info text, but its duration stays below
    // 1.6 s.
    EXPECT_LT(probe.GetFileStreamInfo().Duration, 1600000);
    EXPECT_FALSE(probe.GetInfoText().empty());
}

TEST_F(ProbeTest, UnicodeUrlsAndNamesThatLookLikeUrlsOpen)
{
    const std::string path = fixtures.VideoWithAudio();
    MediaProbe probe;
    // Loading through ToUnicodeUrl still reports the plain path as the file name.
    ASSERT_TRUE(probe.LoadFile(ToUnicodeUrl(path))) << probe.LastError();
    EXPECT_EQ(probe.GetFileName(), path);
    EXPECT_EQ(probe.FileSize(), SizeOnDisk(path));
    EXPECT_EQ(probe.StreamCount(), 2);

    // Local files, whatever the libraries would take their beginnings for: no protocol, an address, a
    // protocol that reads other files.
    test::ScopedCurrentFolder here(folder.Path());
    // Each name holds a colon, so its start could be taken for a protocol; the probe must open
    // them as local files and report the absolute path.
    for (const std::string name : {"take:1.avi", "http:1.avi", "concat:1.avi"}) {
        std::filesystem::copy_file(path, folder.File(name));
        ASSERT_TRUE(probe.LoadFile(name)) << name << ": " << probe.LastError();
        EXPECT_EQ(probe.GetFileName(), std::filesystem::absolute(name).string());
        EXPECT_EQ(probe.StreamCount(), 2);
    }
}

TEST_F(ProbeTest, AnAttachedContextStaysWithItsOwner)
{
    AVFormatContext* context = nullptr;
    // The context is opened and searched outside any probe, so the test owns it and closes it
    // itself at the end.
    ASSERT_EQ(OpenInputFile(&context, fixtures.VideoWithAudio(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    {
        MediaProbe probe;
        probe.AttachContext(context);
        EXPECT_FALSE(probe.OwnsContext());
        EXPECT_EQ(probe.StreamCount(), 2);
        EXPECT_EQ(probe.GetVideoStreamInfo(-1).Width, 176);
        probe.AttachContext(context);
        EXPECT_EQ(probe.StreamCount(), 2) << "attaching the same container again keeps it";
        // CloseFile drops an attached context without freeing it, as the stream count still read
        // after the block shows.
        probe.CloseFile();
        EXPECT_EQ(probe.FormatContext(), nullptr);
        // Reattaching after the close leaves the probe holding the context when it is destroyed.
        probe.AttachContext(context);
    } // the probe goes without closing what it does not own
    EXPECT_EQ(context->nb_streams, 2u);
    CloseInputFile(&context);
}

TEST_F(ProbeTest, LoadingAgainReplacesTheFile)
{
    MediaProbe probe;
    ASSERT_TRUE(probe.LoadFile(fixtures.VideoWithAudio()));
    ASSERT_TRUE(probe.LoadFile(fixtures.AudioOnly()));
    EXPECT_EQ(probe.StreamCount(), 1);
    // A failed load drops the previous file too, so StreamCount returns to -1.
    EXPECT_FALSE(probe.LoadFile(fixtures.Empty()));
    EXPECT_EQ(probe.StreamCount(), -1);
}

TEST_F(ProbeTest, TheProbeNeedsItsLibraries)
{
    const std::pair<LibraryType, const char*> cases[] = {
        {LibraryType::AVCodec, "LibAVCodec not loaded."},
        {LibraryType::AVFormat, "LibAVFormat not loaded."},
        {LibraryType::AVUtil, "LibAVUtil not loaded."},
        {LibraryType::SwScale, "LibSwScale not loaded."},
    };
    for (const auto& [library, text] : cases) {
        // Each library is unloaded in turn, and the probe must throw runtime_error naming it on
        // both LoadFile and AttachContext.
        LoaderInstance().UnloadLibrary(library);
        MediaProbe probe;
        try {
            probe.LoadFile(fixtures.VideoWithAudio());
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
        EXPECT_THROW(probe.AttachContext(nullptr), std::runtime_error);
        // All libraries are loaded again before the next case, so only one is ever missing.
        test::LoadMediaLibraries();
    }
}

} // namespace
} // namespace varno
