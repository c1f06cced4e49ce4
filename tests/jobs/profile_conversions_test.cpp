// Every profile of both editions converts a small clip with its default choices, and the output holds what
// the profile announces: its container, its encoders, its frame size and its audio rate and channels, as
// an independent reader sees them.
#include "base/text_rules.h"
#include "job_run_fixture.h"
#include "jobs/job_profile.h"
#include "output_names.h"
#include "profiles/catalog_data.h"

namespace varno::test {
namespace {

struct ProfileCase
{
    Edition CatalogEdition;
    int Code;
    std::string Name;
};

void PrintTo(const ProfileCase& profile, std::ostream* stream)
{
    *stream << profile.Name;
}

const char* FormatFile(Edition edition)
{
    return edition == Edition::Zune ? "varnozuneformat.ini" : "varnovideoformat.ini";
}

// Profiles this build cannot convert, with the reason the media library gives. A profile that starts
// converting fails its entry here, so the entry can go.
struct KnownFailure
{
    Edition CatalogEdition;
    int Code;
    const char* Reason;
};

// Every profile converts with this build; an entry would name the library's reason for one that cannot.
const std::vector<KnownFailure> kCannotConvert = {};

const KnownFailure* CannotConvert(const ProfileCase& profile)
{
    for (const KnownFailure& known : kCannotConvert) {
        if (known.CatalogEdition == profile.CatalogEdition && known.Code == profile.Code)
            return &known;
    }
    return nullptr;
}

class ProfileConversion : public JobRunTest, public ::testing::WithParamInterface<ProfileCase>
{
};

TEST_P(ProfileConversion, OutputHoldsWhatTheProfileAnnounces)
{
    const ProfileCase& profile = GetParam();
    const char* formatFile = FormatFile(profile.CatalogEdition);
    const JobProfile unstored = Options(profile.Code, formatFile).Profile;
    StoreDefaultChoices(profile.Code, formatFile);
    AddJob(Source("clip.avi"));
    const RunOptions options = Options(profile.Code, formatFile);
    EXPECT_EQ(unstored.Choices, options.Profile.Choices)
        << "with nothing stored a profile starts from its defaults";
    RunPlan plan = AddTasks(options);
    ASSERT_TRUE(plan.Failures.empty()) << plan.Failures[0].Message;
    ASSERT_EQ(plan.OutputFiles.size(), 1u);
    RunAndWait();
    ASSERT_FALSE(Ends().empty());
    if (const KnownFailure* known = CannotConvert(profile)) {
        EXPECT_FALSE(Ends()[0].Finished) << "converts now: remove it from the known failures";
        EXPECT_NE(LoggedProblems().find(known->Reason), std::string::npos) << LoggedProblems();
        return;
    }
    ASSERT_TRUE(Ends()[0].Finished) << Ends()[0].ExceptionMsg << "\n" << LoggedProblems();
    EXPECT_TRUE(prompter.prompts.empty());

    const std::string& output = plan.OutputFiles[0];
    const StoredChoices& choices = options.Profile.Choices;
    EXPECT_EQ(Track(output, "General")["Format"], ContainerName(options.Profile.FileExt));

    const std::string videoEncoder = choices.VideoEncoder.value_or("");
    TrackInfo video = PictureTrack(output);
    if (videoEncoder.empty()) {
        EXPECT_TRUE(video.empty()) << "an audio profile writes no pictures";
    } else {
        EXPECT_EQ(video["Format"], VideoFormatName(videoEncoder));
        std::string size = choices.VideoSize.value_or("");
        if (size == "as source")
            size = "176x144";
        EXPECT_EQ(video["Width"] + "x" + video["Height"], size);
    }

    const std::string audioEncoder = choices.AudioEncoder.value_or("");
    TrackInfo audio = Track(output, "Audio");
    ASSERT_FALSE(audioEncoder.empty());
    EXPECT_EQ(audio["Format"], AudioFormatName(audioEncoder));
    EXPECT_EQ(audio["SamplingRate"], choices.SampleRate.value_or(""));
    const std::string channels = choices.Channel.value_or("");
    EXPECT_EQ(audio["Channels"], channels == "as source" ? "2" : channels);
}

std::vector<ProfileCase> Profiles(Edition edition)
{
    std::vector<ProfileCase> cases;
    for (const ProfileEntry& entry : CatalogProfiles(edition))
        cases.push_back({edition, entry.Code, entry.Name});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<ProfileCase>& info)
{
    return "Code" + std::to_string(info.param.Code);
}

INSTANTIATE_TEST_SUITE_P(General, ProfileConversion, ::testing::ValuesIn(Profiles(Edition::General)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Zune, ProfileConversion, ::testing::ValuesIn(Profiles(Edition::Zune)), CaseName);

} // namespace
} // namespace varno::test
