// Reading a run's profile: the format-parameter file's container and extension, the stored choices, and
// a profile's default choices while nothing is stored for it.
#include "jobs/job_profile.h"
#include "jobs/profile_defaults.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(JobProfile, ContainerExtensionAndStoredChoices)
{
    TempFolder folder;
    IniFile format(folder.File("format.ini"));
    IniFile settings(folder.File("settings.ini"));
    // The format section holds the container and extension and the settings section holds two
    // stored choices under the same code 2105, so VideoEncoder is never stored and must come from
    // the profile's defaults.
    WriteTextFile(format.Path(), "[formatInfo2105]\nFormat=mp4\nFileExt=mp4\nVideoEncoder=h264\n");
    WriteTextFile(settings.Path(), "[formatInfo2105]\nparaZoom=pan\nparaVideoSize=640x480\n");

    JobProfile profile = ReadJobProfile(settings, format, 2105);
    EXPECT_EQ(profile.Format, "mp4");
    EXPECT_EQ(profile.Extension(), ".mp4");
    EXPECT_TRUE(profile.HasSection);
    EXPECT_TRUE(profile.HasStoredChoices);
    EXPECT_EQ(profile.Zoom(), "pan");
    EXPECT_EQ(profile.Choices.VideoSize, "640x480");
    EXPECT_EQ(profile.Choices.VideoEncoder, DefaultChoices(format, 2105).VideoEncoder)
        << "a choice never made is the profile's default";
    EXPECT_EQ(profile.Choices.VideoEncoder, "libx264");

    // Neither file has a section for code 7: Format reads "null", the extension still comes out as
    // ".mp4", Choices stay empty, and Zoom falls back to "lbox".
    JobProfile missing = ReadJobProfile(settings, format, 7);
    EXPECT_EQ(missing.Format, "null");
    EXPECT_EQ(missing.Extension(), ".mp4");
    EXPECT_FALSE(missing.HasSection);
    EXPECT_FALSE(missing.HasStoredChoices);
    EXPECT_EQ(missing.Choices, StoredChoices{});
    EXPECT_EQ(missing.Zoom(), "lbox");
}

} // namespace
} // namespace varno::test
