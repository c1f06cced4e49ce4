// The job list file: every field of a job survives a save and a load, a file this program did not write
// is set aside with a time stamp, jobs read at start are settled against the disk, and temporary files of
// killed writers are swept.
#include "jobs/job_json.h"
#include "jobs/job_lengths.h"
#include "jobs/job_list_file.h"
#include "jobs/leftover_temporaries.h"
#include "support/temp_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// A job with every field away from its initial value.
JobRecord EveryFieldSet()
{
    // Starts from a default record, so the leaf comparison at the end of the save-and-load test
    // catches any stored field this function leaves at its initial value.
    JobRecord job;
    job.BatchIndex = 3;
    // A non-ASCII name with a space checks that UTF-8 text comes back byte for byte.
    job.SourceFile = "/home/user/Videos/ünïcode clip.mp4";
    job.DestFile = "/home/user/videoconverter/clip_(new).mp4";
    job.DurationSec = 7261;
    // Duration is in microseconds, as RoundedLengthText below shows, so 7'261'500'000 is 7261.5
    // seconds and agrees with the whole-second DurationSec of 7261.
    job.Duration = 7261'500'000;
    job.TrimStart = 61'250'000;
    // One more than 3'600'000'000, which is above the 2'147'483'647 a signed 32-bit int holds, so
    // a loader that narrowed it would fail the exact check after loading.
    job.TrimLength = 3'600'000'001;
    job.Zoom = "pan";
    // Negative values and both flags set to true keep every effect away from zero and false.
    job.Edits.Effects = {300, -40, 12, -200, true, true};
    job.Edits.Text.Text = "Line one\nLine \"two\"";
    // Two style flags OR'ed together check that the whole set of flags is kept, not just one of
    // them.
    job.Edits.Text.Font = {"DejaVu Serif", 31, 0xA0B0C0, FontStyle::Bold | FontStyle::StrikeOut};
    job.Edits.Text.X = 17;
    job.Edits.Text.Y = 230;
    job.Edits.Image = {"/home/user/logo.png", 400, 12, 90, 2};
    job.Edits.Crop = {2, 4, 6, 8};
    job.Subtitles = {SubtitleSource::File, 2, "/home/user/Videos/clip.en.srt", "CP1251", true, true};
    // The second area starts left of the picture and runs to kBlurToEnd, so both a negative
    // coordinate and the end marker must come back unchanged.
    job.Edits.Blurs = {{10, 20, 300, 40, BlurKind::Gaussian, 30, 1'500'000, 7'261'000'000},
                       {-8, 600, 64, 200, BlurKind::Pixelate, 9, 0, kBlurToEnd}};
    // The view margins differ from the source margins in Edits.Crop, so a save that wrote one set
    // in place of the other would show.
    job.CropTopView = 1;
    job.CropLeftView = 2;
    job.CropBottomView = 3;
    job.CropRightView = 4;
    job.TextHorzPos = 11;
    job.TextVertPos = 12;
    job.ImageHorzPos = 13;
    job.ImageVertPos = 14;
    return job;
}

JobRecord JobOf(const std::string& source, const std::string& destination = {})
{
    JobRecord job;
    job.SourceFile = source;
    job.DestFile = destination;
    return job;
}

// Every leaf of the object, as "path=value".
void Leaves(const QJsonObject& object, const std::string& path, std::map<std::string, QJsonValue>& leaves)
{
    // Walks the object recursively. Each key is its parent's path plus "/" and the name, so a
    // top-level key reads "/name". Arrays and scalars are stored whole as one leaf.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = path + "/" + it.key().toStdString();
        if (it.value().isObject())
            Leaves(it.value().toObject(), key, leaves);
        else
            leaves[key] = it.value();
    }
}

TEST(JobListFile, EveryFieldOfEveryJobSurvivesASaveAndALoad)
{
    TempFolder folder;
    // The job list is found from the settings file's path and lies beside it in the same folder.
    const std::string path = JobListPath(folder.File("varno.ini"));
    EXPECT_EQ(path, folder.File("joblist.json"));
    // The second job is nearly empty, checked and done, so the written list mixes a full record
    // with a bare one.
    const std::vector<SavedJob> saved = {{EveryFieldSet(), false, JobStatus::Failed, "clip.mp4: no sound"},
                                         {JobOf("/b.avi"), true, JobStatus::Done, ""}};
    ASSERT_TRUE(SaveJobList(path, saved));

    const LoadedJobList loaded = LoadJobList(path);
    EXPECT_TRUE(loaded.SetAsidePath.empty());
    ASSERT_EQ(loaded.Jobs.size(), 2u);
    // Comparing the serialised bytes of both lists checks every field at once, without needing an
    // equality operator on the records.
    EXPECT_EQ(JobListBytes(loaded.Jobs), JobListBytes(saved));
    EXPECT_FALSE(loaded.Jobs[0].Checked);
    EXPECT_EQ(loaded.Jobs[0].Status, JobStatus::Failed);
    EXPECT_EQ(loaded.Jobs[0].Message, "clip.mp4: no sound");
    EXPECT_EQ(loaded.Jobs[1].Status, JobStatus::Done);
    const JobRecord& job = loaded.Jobs[0].Record;
    EXPECT_EQ(job.SourceFile, EveryFieldSet().SourceFile);
    EXPECT_EQ(job.TrimLength, 3'600'000'001);
    EXPECT_EQ(job.Edits.Text.Font, EveryFieldSet().Edits.Text.Font);
    EXPECT_EQ(job.Edits.Text.Text, "Line one\nLine \"two\"");
    EXPECT_EQ(job.Edits.Blurs, EveryFieldSet().Edits.Blurs);
    // The worker's line carries them too.
    const std::optional<FrameEdits> line = DecodeFrameEdits(EncodeFrameEdits(EveryFieldSet().Edits));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Blurs, EveryFieldSet().Edits.Blurs);

    // The sample leaves no stored field at its initial value, so each one is seen to come back.
    std::map<std::string, QJsonValue> set, initial;
    // Serialising a default record gives the leaves to compare against.
    Leaves(JobRecordToJson(EveryFieldSet()), "", set);
    Leaves(JobRecordToJson(JobRecord{}), "", initial);
    // A field written only when it differs from its initial value would make the counts differ and
    // stop the test here.
    ASSERT_EQ(set.size(), initial.size());
    for (const auto& [key, value] : set)
        EXPECT_NE(value, initial[key]) << key;
}

TEST(JobListFile, AJobWrittenBeforeSubtitlesLoadsWithoutThemAndABadChoiceIsRefused)
{
    QJsonObject old = JobRecordToJson(EveryFieldSet());
    // A record without the "subtitles" object must load with the default choice rather than be
    // refused.
    old.remove("subtitles");
    const std::optional<JobRecord> loaded = JobRecordFromJson(old);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Subtitles, SubtitleChoice{});

    QJsonObject bad = JobRecordToJson(EveryFieldSet());
    QJsonObject subtitles = bad["subtitles"].toObject();
    // An unknown subtitle source makes the whole record fail to load; it does not fall back to the
    // default.
    subtitles["source"] = "somewhere";
    bad["subtitles"] = subtitles;
    EXPECT_FALSE(JobRecordFromJson(bad));
}

TEST(JobListFile, AFileThisProgramDidNotWriteIsSetAsideWithATimeStamp)
{
    // One valid list is damaged three ways by text replacement. Each replacement relies on the
    // exact "key": value spacing that JobListBytes writes. If find returns npos,
    // std::string::replace throws std::out_of_range.
    std::string valid = JobListBytes({{EveryFieldSet(), true, JobStatus::NotConverted, ""}});
    std::string mistyped = valid;
    // The 21 characters are exactly "trimStart": 61250000, so the field keeps its name but its
    // number becomes a string.
    mistyped.replace(mistyped.find("\"trimStart\": 61250000"), 21, "\"trimStart\": \"61\"");
    std::string blurKind = valid;
    blurKind.replace(blurKind.find("\"kind\": \"pixelate\""), 19, "\"kind\": \"swirl\"");
    std::string fraction = valid;
    // The 11 characters cover the first "alpha": 90 in the text; 9.5 is still a number, but not a
    // whole one.
    fraction.replace(fraction.find("\"alpha\": 90"), 11, "\"alpha\": 9.5");
    struct Case
    {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"not an object", "[1, 2]"},
        {"another program's", R"({"format": "something-else", "version": 1, "jobs": []})"},
        {"a later version's", R"({"format": "varno-job-list", "version": 2, "jobs": []})"},
        {"a field of the wrong kind", mistyped},
        {"a fraction where a whole number belongs", fraction},
        {"an unknown kind of blurred area", blurKind},
        {"an unknown status", R"({"format": "varno-job-list", "version": 1, "jobs": [{"checked": true,
            "status": "half-done", "message": "", "record": {}}]})"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps one case's set-aside file from meeting the next
        // case's.
        TempFolder folder;
        const std::string path = folder.File("joblist.json");
        WriteTextFile(path, c.Bytes);
        const LoadedJobList loaded = LoadJobList(path);
        EXPECT_TRUE(loaded.Jobs.empty()) << c.What;
        // The path's dots are escaped so they match only dots. The expected name is the original
        // path, a dot, eight digits, a dash, six digits and ".damaged".
        EXPECT_TRUE(std::regex_match(loaded.SetAsidePath,
                                     std::regex(std::regex_replace(path, std::regex("\\."), "\\.") +
                                                "\\.[0-9]{8}-[0-9]{6}\\.damaged")))
            << c.What << ": " << loaded.SetAsidePath;
        // The file is moved away rather than copied, so the next start finds no bad list, and its
        // bytes must be kept unchanged.
        EXPECT_FALSE(fs::exists(path)) << c.What;
        EXPECT_EQ(ReadTextFile(loaded.SetAsidePath), c.Bytes) << c.What;
    }
    TempFolder folder;
    // A list that was never written is not a fault.
    const LoadedJobList none = LoadJobList(folder.File("joblist.json"));
    EXPECT_TRUE(none.Jobs.empty() && none.SetAsidePath.empty()) << "no file: an empty list, nothing said";
}

TEST(JobListFile, AListWrittenBeforeBlurredAreasLoadsWithNone)
{
    TempFolder folder;
    const std::string path = folder.File("joblist.json");
    // Qt's toObject and toArray return copies, so each level edited below is written back into its
    // parent, innermost first. Without the write-backs the saved bytes would still hold the blurs.
    QJsonObject file =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(JobListBytes({{EveryFieldSet(), true, JobStatus::NotConverted, ""}})))
            .object();
    QJsonArray jobs = file["jobs"].toArray();
    QJsonObject saved = jobs[0].toObject();
    QJsonObject record = saved["record"].toObject();
    QJsonObject edits = record["edits"].toObject();
    // Checks that the key is there to remove, so the test cannot pass by editing nothing.
    ASSERT_TRUE(edits.contains("blurs"));
    edits.remove("blurs");
    record["edits"] = edits;
    saved["record"] = record;
    jobs[0] = saved;
    file["jobs"] = jobs;
    const std::string bytes = QJsonDocument(file).toJson().toStdString();
    WriteTextFile(path, bytes);
    const LoadedJobList loaded = LoadJobList(path);
    ASSERT_EQ(loaded.Jobs.size(), 1u) << bytes;
    EXPECT_TRUE(loaded.Jobs[0].Record.Edits.Blurs.empty());
    // The crop of 8 shows that the rest of the edits still load from the same object.
    EXPECT_EQ(loaded.Jobs[0].Record.Edits.Crop.Right, 8);
}

TEST(JobListFile, JobsReadAtStartAreSettledAgainstTheDisk)
{
    TempFolder folder;
    const std::string source = folder.File("clip.mp4");
    WriteTextFile(source, "media");
    WriteTextFile(folder.File("partial.mp4"), "half a file");
    WriteTextFile(folder.File("done.mp4"), "a whole file");
    // Four jobs: a source that is gone, a conversion cut off midway, a finished job, and a job
    // marked missing whose source exists again.
    std::vector<SavedJob> jobs = {
        {JobOf(folder.File("gone.mp4")), true, JobStatus::NotConverted, ""},
        {JobOf(source, folder.File("partial.mp4")), true, JobStatus::Converting, ""},
        {JobOf(source, folder.File("done.mp4")), false, JobStatus::Done, ""},
        {JobOf(source), true, JobStatus::Missing, ""},
    };
    SettleRestoredJobs(jobs);
    EXPECT_EQ(jobs[0].Status, JobStatus::Missing);
    EXPECT_FALSE(jobs[0].Checked);
    // A conversion that was cut off goes back to waiting, keeps its check and loses its partial
    // output.
    EXPECT_EQ(jobs[1].Status, JobStatus::NotConverted);
    EXPECT_TRUE(jobs[1].Checked);
    EXPECT_FALSE(fs::exists(folder.File("partial.mp4"))) << "the incomplete output is removed";
    // A finished job keeps both its status and its output file.
    EXPECT_EQ(jobs[2].Status, JobStatus::Done);
    EXPECT_TRUE(fs::exists(folder.File("done.mp4")));
    EXPECT_EQ(jobs[3].Status, JobStatus::NotConverted) << "a source that came back";
    EXPECT_TRUE(fs::exists(source));
}

// A process id no process has now: a child that has ended and been waited for.
long long EndedProcessId()
{
    // The child exits at once and waitpid reaps it, so when the test uses its id, no running or
    // zombie process holds it.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Temporaries are named "." plus the settings file's name, then the writer's process id and two
// numbers, each after a dot. Only names that match this exactly and carry the id of a process that
// has ended are removed.
TEST(LeftoverTemporaries, OnlyThoseOfEndedWritersOfTheFileAreRemoved)
{
    TempFolder folder;
    const std::string settings = folder.File("varno.ini");
    const std::string dead = std::to_string(EndedProcessId());
    // The test's own process id is a writer that is alive.
    const std::string alive = std::to_string(::getpid());
    struct Case
    {
        std::string Name;
        bool Removed;
    } cases[] = {
        {".varno.ini." + dead + ".0.3829104", true},
        {".varno.ini." + dead + ".12.7", true},
        {".varno.ini." + alive + ".0.55", false},    // its writer may still be writing it
        {".varno.ini." + dead + ".0.55.bak", false}, // not the pattern
        {".varno.ini." + dead + ".x.55", false},     // not the pattern
        {".joblist.json." + dead + ".0.1", false},   // another file's
        {"varno.ini", false},
        {"varno.ini." + dead + ".0.1", false},
    };
    for (const Case& c : cases)
        WriteTextFile(folder.File(c.Name), "x");
    // Returns how many were removed: the two names of ended writers.
    EXPECT_EQ(RemoveLeftoverTemporaries(settings), 2);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder.File(c.Name)), !c.Removed) << c.Name;
}

TEST(JobLengths, ReadAsHoursMinutesAndSecondsRoundedToTheNearestSecond)
{
    // Halves round up: 2.5 s reads as three seconds, one microsecond less reads as two, and a
    // negative length reads as zero.
    EXPECT_EQ(RoundedLengthText(2'500'000), "0:00:03");
    EXPECT_EQ(RoundedLengthText(2'499'999), "0:00:02");
    // 3723 s is 1 h 2 min 3 s; the hours are not zero-padded.
    EXPECT_EQ(RoundedLengthText(3'723'000'000), "1:02:03");
    EXPECT_EQ(RoundedLengthText(-5), "0:00:00");
    struct Case
    {
        std::int64_t Duration, TrimStart, TrimLength, Trimmed;
    } cases[] = {{10'000'000, 0, 0, 10'000'000},
                 {10'000'000, 2'000'000, 0, 8'000'000},
                 {10'000'000, 2'000'000, 2'500'000, 2'500'000},
                 {0, 2'000'000, 0, 0}};
    for (const Case& c : cases) {
        JobRecord job;
        job.Duration = c.Duration;
        job.TrimStart = c.TrimStart;
        job.TrimLength = c.TrimLength;
        EXPECT_EQ(TrimmedMicroseconds(job), c.Trimmed) << c.Duration << " " << c.TrimStart;
    }
}

} // namespace
} // namespace varno::test
