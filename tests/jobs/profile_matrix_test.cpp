// Profiles against the kinds of sources users have. The normal suite converts every profile of both
// editions from the two hardest sources and every source kind with one profile per container; with
// VARNO_PROFILE_MATRIX=full in the environment it also converts every profile from every source kind.
// Each output is read back and must hold what the profile announces, for as long as the source lasts.
#include "base/text_rules.h"
#include "job_run_fixture.h"
#include "jobs/job_profile.h"
#include "output_names.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/profile_files.h"
#include "profiles/quality_choice.h"
#include "source_kinds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace varno::test {
namespace {

struct MatrixCase
{
    Edition CatalogEdition;
    ProfileEntry Profile;
    std::string FileExt;
    bool AudioProfile = false;
    const SourceKind* Source = nullptr;
};

void PrintTo(const MatrixCase& matrixCase, std::ostream* stream)
{
    *stream << matrixCase.Profile.Name << " from " << matrixCase.Source->Name;
}

const char* FormatFile(Edition edition)
{
    return edition == Edition::Zune ? "varnozuneformat.ini" : "varnovideoformat.ini";
}

// From the start of the first sound to the end of the last, in seconds of the source.
std::pair<double, double> SoundSpan(const SourceKind& source)
{
    double start = source.Seconds;
    double end = 0;
    for (const AudioTrack& audio : source.Recipe.Audio) {
        start = std::min(start, audio.StartSeconds);
        end = std::max(end, audio.StartSeconds + audio.Seconds);
    }
    return {start, end};
}

class ProfileMatrix : public JobRunTest, public ::testing::WithParamInterface<MatrixCase>
{
};

// The codec names the libraries give the source kinds' tracks.
std::string CodecName(const std::string& encoder)
{
    static const std::map<std::string, std::string> names = {{"libx264", "h264"}};
    auto found = names.find(encoder);
    return found == names.end() ? encoder : found->second;
}

// What a container refuses of the source kinds' codecs, as the container change tells it.
bool Refuses(const std::string& fileExt, const std::string& codec)
{
    static const std::map<std::string, std::set<std::string>> refused = {
        {"mp4", {"ffv1", "pcm_s16le"}},
        {"mov", {"ffv1"}},
        {"ts", {"ffv1", "pcm_s16le"}},
    };
    if (fileExt == "webm")
        return codec != "vp9" && codec != "av1" && codec != "opus" && codec != "vorbis" && codec != "vp8";
    auto found = refused.find(fileExt);
    return found != refused.end() && found->second.contains(codec);
}

// The message of the first source stream the container cannot hold (pictures come first in the
// generated files), or an empty text.
std::string RefusalMessage(const SourceKind& source, const std::string& fileExt, const std::string& label)
{
    int index = 0;
    std::vector<std::pair<std::string, std::string>> streams;
    if (source.Recipe.Video)
        streams.emplace_back(CodecName(source.Recipe.Video->Codec), "video");
    for (const AudioTrack& audio : source.Recipe.Audio)
        streams.emplace_back(CodecName(audio.Codec), "audio");
    for (const auto& [codec, kind] : streams) {
        if (Refuses(fileExt, codec))
            return "Stream " + std::to_string(index) + " (" + codec + " " + kind + ") cannot go into " +
                   label;
        ++index;
    }
    return {};
}

// The track's format as the reader names it; in a QuickTime file it names MPEG audio by its tag.
std::string ReaderFormat(TrackInfo track)
{
    return track["Format"] == ".mp2" ? "MPEG Audio" : track["Format"];
}

std::string ContainerLabel(const std::string& fileExt)
{
    if (fileExt == "webm")
        return "WebM";
    if (fileExt == "ts")
        return "MPEG-TS";
    std::string label = fileExt;
    for (char& c : label)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return label;
}

TEST_P(ProfileMatrix, OutputHoldsTheSourceAsTheProfileAnnounces)
{
    const MatrixCase& matrixCase = GetParam();
    const SourceKind& source = *matrixCase.Source;
    const char* formatFile = FormatFile(matrixCase.CatalogEdition);
    const int code = matrixCase.Profile.Code;
    StoreDefaultChoices(code, formatFile);
    const std::string sourceFile = SharedSource(source);
    AddJob(sourceFile);
    const RunOptions options = Options(code, formatFile);
    RunPlan plan = AddTasks(options);
    ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
    ASSERT_EQ(plan.OutputFiles.size(), 1u);
    RunAndWait();
    ASSERT_FALSE(Ends().empty());

    // A container change either takes every stream as it is or fails, naming the stream, and leaves
    // no file behind.
    if (options.Profile.Choices.VideoEncoder == "copy") {
        const std::string& fileExt = options.Profile.FileExt;
        const std::string refusal = RefusalMessage(source, fileExt, ContainerLabel(fileExt));
        if (!refusal.empty()) {
            EXPECT_FALSE(Ends()[0].Finished);
            EXPECT_NE(LoggedProblems().find(refusal), std::string::npos)
                << LoggedProblems() << "\nwanted: " << refusal;
            EXPECT_FALSE(std::filesystem::exists(plan.OutputFiles[0]));
            return;
        }
        ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();
        EXPECT_EQ(Track(plan.OutputFiles[0], "General")["Format"], ContainerName(fileExt));
        for (const char* kind : {"Video", "Audio"})
            EXPECT_EQ(ReaderFormat(Track(plan.OutputFiles[0], kind)), ReaderFormat(Track(sourceFile, kind)))
                << kind;
        return;
    }
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();
    EXPECT_TRUE(prompter.prompts.empty());

    const std::string& output = plan.OutputFiles[0];
    const StoredChoices& choices = options.Profile.Choices;
    TrackInfo general = Track(output, "General");
    EXPECT_EQ(general["Format"], ContainerName(options.Profile.FileExt));

    const std::string videoEncoder = choices.VideoEncoder.value_or("");
    TrackInfo video = PictureTrack(output);
    if (videoEncoder.empty() || !source.Recipe.Video) {
        EXPECT_TRUE(video.empty()) << "no pictures to write";
    } else {
        EXPECT_EQ(video["Format"], VideoFormatName(videoEncoder));
        // A quality choice converts at constant quality: the encoders that write their settings into
        // the stream show it there.
        const std::optional<int> quality = QualityLevel(choices.VideoBitRate.value_or(""));
        if (quality && (videoEncoder == "libx264" || videoEncoder == "libx265")) {
            EXPECT_NE(video["Encoded_Library_Settings"].find("crf=" + std::to_string(*quality) + ".0"),
                      std::string::npos)
                << video["Encoded_Library_Settings"];
        }
        if (videoEncoder == "libx265") {
            EXPECT_EQ(video["CodecID"], "hvc1");
        }
        const std::string size = choices.VideoSize.value_or("");
        if (size != "as source") {
            EXPECT_EQ(video["Width"] + "x" + video["Height"], size);
        }
    }

    const std::string audioEncoder = choices.AudioEncoder.value_or("");
    TrackInfo audio = Track(output, "Audio");
    if (audioEncoder.empty() || source.Recipe.Audio.empty()) {
        EXPECT_TRUE(audio.empty()) << "no sound to write";
    } else {
        EXPECT_EQ(audio["Format"], AudioFormatName(audioEncoder));
        EXPECT_EQ(audio["SamplingRate"], choices.SampleRate.value_or(""));
        const std::string channels = choices.Channel.value_or("");
        if (channels != "as source") {
            EXPECT_EQ(audio["Channels"], channels);
        }
    }

    // The output lasts as long as what it takes from the source does. Whole audio frames and the encoders'
    // delay allow a little more, and so do two output pictures: one of B-frame delay and one of a constant
    // rate, which keeps a picture until it is more than a frame late. Sound alone keeps its late start
    // where the container has times for it. The reader tells no length for a bare AAC stream and only
    // estimates one from the size of a stream with a constant bit rate.
    if (general["Duration"].empty() || general["OverallBitRate_Mode"] == "CBR")
        return;
    const double seconds = Seconds(general["Duration"]);
    if (matrixCase.AudioProfile) {
        const auto [start, end] = SoundSpan(source);
        EXPECT_TRUE(std::fabs(seconds - (end - start)) < 0.15 || std::fabs(seconds - end) < 0.15)
            << seconds << " s of sound from " << start << " s to " << end << " s";
        return;
    }
    double outputRate = ParseNumber(choices.FrameRate.value_or("")).value_or(0);
    if (outputRate <= 0)
        outputRate = av_q2d(source.Recipe.Video->FrameRate);
    EXPECT_NEAR(seconds, source.Seconds, 0.1 + 2 / outputRate);
}

struct ProfileRow
{
    Edition CatalogEdition;
    ProfileEntry Entry;
    JobProfile Profile;
};

std::vector<ProfileRow> AllProfiles()
{
    // The modern formats join both catalogs as they do at the programs' start.
    static const std::vector<std::string> unread = LoadProfileFiles(DataFile(kModernFormatFileName), "");
    if (!unread.empty())
        throw std::runtime_error(unread[0]);
    std::vector<ProfileRow> rows;
    for (Edition edition : {Edition::General, Edition::Zune}) {
        const IniFile format = ShippedFormatFile(FormatFile(edition));
        const IniFile noSettings(DataFile("varno-no-such-settings.ini"));
        for (const ProfileEntry& entry : CatalogProfiles(edition))
            rows.push_back({edition, entry, ReadJobProfile(noSettings, format, entry.Code)});
    }
    return rows;
}

MatrixCase Case(const ProfileRow& row, const SourceKind& source)
{
    const bool audioProfile =
        !row.Profile.Choices.VideoEncoder.has_value() || row.Profile.Choices.VideoEncoder->empty();
    return {row.CatalogEdition, row.Entry, row.Profile.FileExt, audioProfile, &source};
}

// A profile for pictures takes no source without them, one for sound no source without sound.
bool Fits(const MatrixCase& matrixCase)
{
    if (matrixCase.AudioProfile)
        return !matrixCase.Source->Recipe.Audio.empty();
    return matrixCase.Source->Recipe.Video.has_value();
}

std::vector<MatrixCase> EveryProfileFrom(const std::vector<std::string>& sourceNames)
{
    std::vector<MatrixCase> cases;
    for (const ProfileRow& row : AllProfiles()) {
        for (const std::string& name : sourceNames) {
            MatrixCase matrixCase = Case(row, FindSourceKind(name));
            if (Fits(matrixCase))
                cases.push_back(matrixCase);
        }
    }
    return cases;
}

// The first profile of each output container and muxer setting (a disc's is its own), with every source
// kind it takes.
std::vector<MatrixCase> OneProfilePerContainer()
{
    std::vector<MatrixCase> cases;
    std::set<std::string> seen;
    for (const ProfileRow& row : AllProfiles()) {
        if (!seen.insert(row.Profile.FileExt + "/" + LowerCase(row.Profile.Format)).second)
            continue;
        for (const SourceKind& source : SourceKinds()) {
            MatrixCase matrixCase = Case(row, source);
            if (Fits(matrixCase))
                cases.push_back(matrixCase);
        }
    }
    return cases;
}

std::vector<MatrixCase> FullMatrix()
{
    const char* wanted = std::getenv("VARNO_PROFILE_MATRIX");
    if (wanted == nullptr || std::string(wanted) != "full")
        return {};
    std::vector<std::string> names;
    for (const SourceKind& source : SourceKinds())
        names.push_back(source.Name);
    return EveryProfileFrom(names);
}

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& info)
{
    const MatrixCase& matrixCase = info.param;
    return std::string(matrixCase.CatalogEdition == Edition::Zune ? "Zune" : "General") + "Code" +
           std::to_string(matrixCase.Profile.Code) + "From" + matrixCase.Source->Name;
}

INSTANTIATE_TEST_SUITE_P(HardestSources, ProfileMatrix,
                         ::testing::ValuesIn(EveryProfileFrom({"HdH264Aac", "InterlacedMpeg2"})), CaseName);
INSTANTIATE_TEST_SUITE_P(EverySourceKind, ProfileMatrix, ::testing::ValuesIn(OneProfilePerContainer()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Full, ProfileMatrix, ::testing::ValuesIn(FullMatrix()), CaseName);

} // namespace
} // namespace varno::test
