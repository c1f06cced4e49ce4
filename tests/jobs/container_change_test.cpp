// The container change: every packet of every stream goes across unchanged, and a stream the target
// cannot hold fails the job at set-up, named, with no file left behind.
#include "job_run_fixture.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/profile_files.h"
#include "source_kinds.h"

#include <filesystem>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

namespace varno::test {
namespace {

// One stream's packets as a reader of the file sees them: codec, count and a hash over their bytes in
// order.
struct PacketDigest
{
    std::string Codec;
    long Packets = 0;
    // Every stream's running hash starts from this fixed value, so a stream with no packets keeps
    // it unchanged.
    std::uint64_t Hash = 1469598103934665603ull;

    // Defaulted equality compares all three fields.
    bool operator==(const PacketDigest&) const = default;
};

// Lets gtest print a digest readably when a comparison fails.
void PrintTo(const PacketDigest& digest, std::ostream* stream)
{
    *stream << digest.Codec << " " << digest.Packets << " packets, hash " << digest.Hash;
}

std::vector<PacketDigest> DigestPackets(const std::string& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("cannot open " + path);
    // Fills in the stream parameters, so the codec ids are known before their names are read.
    avformat_find_stream_info(context, nullptr);
    std::vector<PacketDigest> digests(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i)
        digests[i].Codec = avcodec_get_name(context->streams[i]->codecpar->codec_id);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        PacketDigest& digest = digests[static_cast<std::size_t>(packet->stream_index)];
        ++digest.Packets;
        // Each byte is XORed in and the result is multiplied, wrapping in 64 bits.
        for (int byte = 0; byte < packet->size; ++byte)
            digest.Hash = (digest.Hash ^ packet->data[byte]) * 1099511628211ull;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    // There is one digest per stream in stream order, so comparing the vectors also checks the
    // stream count and order.
    return digests;
}

int ContainerChangeCode(const std::string& container)
{
    // Loaded once per process. A non-empty result lists files that could not be read, and the
    // first of them is thrown.
    static const std::vector<std::string> unread = LoadProfileFiles(DataFile(kModernFormatFileName), "");
    if (!unread.empty())
        throw std::runtime_error(unread[0]);
    const std::string name = "Change container, no re-encoding: " + container;
    // Returns the first catalog entry whose name starts with the container change name, so a
    // longer name that shares the prefix can also match.
    for (const ProfileEntry& entry : CatalogProfiles(Edition::Zune)) {
        if (entry.Name.starts_with(name))
            return entry.Code;
    }
    throw std::runtime_error("no profile " + name);
}

SourceKind PcmSource()
{
    // One second of 160x120 video at 25 pictures a second plus 48 kHz stereo 16-bit PCM, which
    // makes the PCM audio stream 1, the index its refusal names.
    SourceKind kind{"PcmSound", "pcm.mkv", {}, 1.0};
    VideoTrack video;
    video.Codec = "mpeg4";
    video.Width = 160;
    video.Height = 120;
    video.FrameRate = {25, 1};
    video.Seconds = 1.0;
    kind.Recipe.Video = video;
    AudioTrack sound;
    sound.Codec = "pcm_s16le";
    sound.SampleRate = 48000;
    sound.Channels = 2;
    sound.Seconds = 1.0;
    kind.Recipe.Audio = {sound};
    return kind;
}

struct ChangeCase
{
    std::string Source;    // a source kind
    std::string Container; // as the profile names it
    std::string Refusal;   // empty when every stream fits
};

void PrintTo(const ChangeCase& change, std::ostream* stream)
{
    *stream << change.Source << " to " << change.Container;
}

class ContainerChange : public JobRunTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(ContainerChange, CopiesEveryPacketOrNamesTheStreamThatDoesNotFit)
{
    const ChangeCase& change = GetParam();
    const std::string source =
        change.Source == "PcmSound" ? SharedSource(PcmSource()) : SharedSource(FindSourceKind(change.Source));
    const int code = ContainerChangeCode(change.Container);
    StoreDefaultChoices(code);
    AddJob(source);
    RunPlan plan = AddTasks(Options(code));
    // Planning must succeed even for a refused case, because the refusal comes only when the job
    // runs.
    ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
    RunAndWait();
    ASSERT_FALSE(Ends().empty());
    if (!change.Refusal.empty()) {
        EXPECT_FALSE(Ends()[0].Finished);
        EXPECT_NE(LoggedProblems().find(change.Refusal), std::string::npos) << LoggedProblems();
        EXPECT_FALSE(std::filesystem::exists(plan.OutputFiles[0]));
        return;
    }
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();
    // The output and the source must match stream by stream in codec, packet count and packet
    // bytes.
    EXPECT_EQ(DigestPackets(plan.OutputFiles[0]), DigestPackets(source));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ContainerChange,
    ::testing::Values(ChangeCase{"HdH264Aac", "MKV", ""}, ChangeCase{"Surround", "MP4", ""},
                      ChangeCase{"HdH264Aac", "MOV", ""}, ChangeCase{"InterlacedMpeg2", "MPEG-TS", ""},
                      ChangeCase{"PcmSound", "MP4", "Stream 1 (pcm_s16le audio) cannot go into MP4"},
                      ChangeCase{"HdH264Aac", "WebM", "Stream 0 (h264 video) cannot go into WebM"},
                      ChangeCase{"Tiny84x33", "MPEG-TS", "Stream 0 (ffv1 video) cannot go into MPEG-TS"}),
    [](const ::testing::TestParamInfo<ChangeCase>& tested) {
        // gtest parameter names allow only letters, digits and underscores, so MPEG-TS becomes
        // MPEGTS, giving InterlacedMpeg2ToMPEGTS.
        std::string name = tested.param.Source + "To" + tested.param.Container;
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace varno::test
