// A job's task options beyond the builder's: the trimmed part and the per-frame hook.
#include "devices/recording_prompter.h"
#include "jobs/job_task_options.h"

#include <gtest/gtest.h>

namespace varno {
namespace {

// Every case shares this fixed mpeg4, 320x240 profile and a 176 x 144 source picture. The prompter
// is local, so any prompts are discarded.
JobTaskOptions Options(const JobRecord& record)
{
    JobProfile profile;
    profile.Choices.VideoEncoder = "mpeg4";
    profile.Choices.VideoSize = "320x240";
    RecordingPrompter prompter;
    return MakeJobTaskOptions(record, profile, SourceVideo{true, 176, 144, -1}, prompter);
}

TEST(JobTaskOptions, FileNamesAndTheTrimmedPart)
{
    JobRecord record;
    record.SourceFile = "/v/clip.avi";
    record.DestFile = "/out/clip_(new).mp4";
    JobTaskOptions plain = Options(record);
    EXPECT_EQ(plain.Input.FileName, "/v/clip.avi");
    EXPECT_EQ(plain.Output.FileName, "/out/clip_(new).mp4");
    // A default record has no trim, so it starts at 0 and its recording time is kNoTimestamp.
    EXPECT_EQ(plain.Input.StartTime, 0) << "a fresh job starts at the beginning";
    EXPECT_EQ(plain.Output.RecordingTime, kNoTimestamp) << "and converts to the end";

    // Both trim values reach the options unchanged.
    record.TrimStart = 2'500'000;
    record.TrimLength = 4'000'000;
    JobTaskOptions trimmed = Options(record);
    EXPECT_EQ(trimmed.Input.StartTime, 2'500'000);
    EXPECT_EQ(trimmed.Output.RecordingTime, 4'000'000);

    // A TrimStart of -1 is not passed through; it becomes kNoTimestamp.
    record.TrimStart = -1;
    EXPECT_EQ(Options(record).Input.StartTime, kNoTimestamp);
}

TEST(JobTaskOptions, OnlyJobsThatChangeTheirPicturesGetTheHook)
{
    // Each case names one edit, applies it to a fresh record and states whether the per-frame hook
    // is expected.
    const struct
    {
        // Text, image and the four effects each switch the hook on, even a saturation of 0, while
        // a crop alone does not.
        const char* edit;
        void (*apply)(JobRecord&);
        bool hook;
    } cases[] = {
        {"none", [](JobRecord&) {}, false},
        {"text", [](JobRecord& r) { r.Edits.Text.Text = "Varno"; }, true},
        {"image", [](JobRecord& r) { r.Edits.Image.File = "/v/logo.png"; }, true},
        {"brightness", [](JobRecord& r) { r.Edits.Effects.Brightness = 300; }, true},
        {"contrast", [](JobRecord& r) { r.Edits.Effects.Contrast = -50; }, true},
        {"saturation", [](JobRecord& r) { r.Edits.Effects.Saturation = 0; }, true},
        {"exposure", [](JobRecord& r) { r.Edits.Effects.Exposure = 100; }, true},
        {"crop only", [](JobRecord& r) { r.Edits.Crop.Top = 8; }, false},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps edits from piling up across cases.
        JobRecord record;
        c.apply(record);
        EXPECT_EQ(Options(record).Output.CustomHook, c.hook) << c.edit;
    }
}

} // namespace
} // namespace varno
