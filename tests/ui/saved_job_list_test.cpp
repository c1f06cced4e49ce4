// The job list lasts: the window restores the list file of the last session at start, settled against
// the disk, saves every change to it, and sets a damaged one aside.
#include "fixtures/media_fixtures.h"
#include "jobs/job_list_file.h"
#include "main_window_fixture.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_list.h"

#include <QAction>
#include <QTreeWidget>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the saved job list. Each test starts with settings that point the output at "out",
// and that folder is made up front so tests can place output files in it before the window starts.
class SavedJobListTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        LoadMediaLibraries();
        WriteTextFile(SettingsPath(), "[settings]\nOutPutDir=" + folder.File("out") + "\n");
        fs::create_directories(folder.File("out"));
    }

    QTreeWidget& List() { return *Find<QTreeWidget>("lvFiles"); }
    ui::JobRow& Row(int row) { return *ui::JobRowAt(List(), row); }
    std::string ListFile() const { return folder.File("joblist.json"); }
    // Reads the list file back from disk, so every check sees what was actually saved.
    std::vector<SavedJob> Stored() const { return LoadJobList(ListFile()).Jobs; }

    MediaFixtures fixtures{folder};
};

// Builds an edited record. Duration 2'000'000 stands beside DurationSec 2, so Duration counts
// millionths of a second. TrimStart 500'000 is then 0.5 s, leaving 1.5 s of trimmed length.
JobRecord Edited(const std::string& source, const std::string& destination)
{
    JobRecord job;
    job.SourceFile = source;
    job.DestFile = destination;
    job.DurationSec = 2;
    job.Duration = 2'000'000;
    job.TrimStart = 500'000;
    job.Edits.Text.Text = "VARNO";
    job.Edits.Effects.Saturation = 300;
    job.Edits.Crop = {8, 8, 8, 8};
    return job;
}

// Returns a temporary name beside the file, "." + its name + "." + a process id + a fixed tail.
// The id is that of a child forked here, which exits at once and is reaped, so no live process
// owns the name.
std::string EndedWritersTemporary(const std::string& file)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const fs::path path(file);
    return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(child) + ".0.42"))
        .string();
}

TEST_F(SavedJobListTest, TheLastSessionsJobsComeBackSettledAndEveryChangeIsSaved)
{
    const std::string clip = fixtures.VideoWithAudio();
    const std::string partial = folder.File("out/clip_(new).mp4");
    const std::string done = folder.File("out/clip_(new_1).mp4");
    WriteTextFile(partial, "half a file");
    WriteTextFile(done, "a whole file");
    // Three jobs are saved: a source that is missing, one caught Converting with a partial output,
    // and one Done and unchecked.
    ASSERT_TRUE(
        SaveJobList(ListFile(), {{Edited(folder.File("gone.avi"), ""), true, JobStatus::NotConverted, ""},
                                 {Edited(clip, partial), true, JobStatus::Converting, ""},
                                 {Edited(clip, done), false, JobStatus::Done, ""}}));
    const std::vector<std::string> leftovers = {EndedWritersTemporary(SettingsPath()),
                                                EndedWritersTemporary(ListFile())};
    for (const std::string& leftover : leftovers)
        WriteTextFile(leftover, "cut short");

    Show();

    ASSERT_EQ(List().topLevelItemCount(), 3);
    // A missing source comes back as "Missing" and unchecked.
    EXPECT_EQ(Row(0).text(ui::kProgressColumn), "Missing");
    EXPECT_EQ(Row(0).checkState(ui::kSourceColumn), Qt::Unchecked);
    // The job caught converting comes back with no status and stays checked.
    EXPECT_EQ(Row(1).text(ui::kProgressColumn), "");
    EXPECT_EQ(Row(1).checkState(ui::kSourceColumn), Qt::Checked);
    EXPECT_FALSE(fs::exists(partial)) << "the job caught converting lost its incomplete output";
    EXPECT_EQ(Row(2).text(ui::kProgressColumn), "Done");
    EXPECT_EQ(Row(2).text(ui::kDestinationColumn), "clip_(new_1).mp4") << "a done job names what it wrote";
    EXPECT_EQ(Row(1).text(ui::kLengthColumn), "0:00:02");
    EXPECT_EQ(Row(1).text(ui::kTrimmedLengthColumn), "0:00:02") << "1.5 s rounds up";
    EXPECT_EQ(Row(1).toolTip(ui::kSourceColumn).toStdString(), clip);
    // Serialises both records with the row's own DestFile, so every other field is compared.
    EXPECT_EQ(JobListBytes({{Row(1).Record(), true, JobStatus::NotConverted, ""}}),
              JobListBytes({{Edited(clip, Row(1).Record().DestFile), true, JobStatus::NotConverted, ""}}))
        << "the edits came back";
    for (const std::string& leftover : leftovers)
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    // Nothing was changed by hand yet, so this save comes from the restore itself.
    ASSERT_EQ(Stored().size(), 3u) << "the settled list is saved at once";
    EXPECT_EQ(Stored()[1].Status, JobStatus::NotConverted);

    // Files named later join after the restored jobs.
    ASSERT_EQ(AddAndWait(*mainWindow, {QString::fromStdString(fixtures.NtscRate())}), 1);
    ASSERT_EQ(Stored().size(), 4u);
    EXPECT_EQ(Stored()[3].Record.SourceFile, fixtures.NtscRate());
    Row(3).setCheckState(ui::kSourceColumn, Qt::Unchecked);
    EXPECT_FALSE(Stored()[3].Checked);
    List().setCurrentItem(&Row(0));
    Find<QAction>("mnuRemove")->trigger();
    ASSERT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Stored()[0].Record.SourceFile, clip);
    // Clearing keeps the list file and saves it with no jobs.
    Find<QAction>("mnuClear")->trigger();
    EXPECT_EQ(List().topLevelItemCount(), 0);
    EXPECT_TRUE(fs::exists(ListFile()));
    EXPECT_TRUE(Stored().empty());
}

TEST_F(SavedJobListTest, ADamagedListFileIsSetAsideAndTheListStartsEmpty)
{
    // JSON cut off in the middle of a key.
    WriteTextFile(ListFile(), "{\"format\": \"varno-job-list\", \"version\": 1, \"jobs\": [{\"chec");
    Show();
    // Lets queued events run, so the prompt about the damaged file has appeared.
    QApplication::processEvents();
    EXPECT_EQ(List().topLevelItemCount(), 0);
    ASSERT_EQ(prompter.Texts().size(), 1u);
    const std::string message = prompter.Texts()[0];
    // The message names the set-aside copy, a path that begins with the list file's path and a
    // dot; it is read up to the line's end.
    const std::size_t at = message.find(ListFile() + ".");
    ASSERT_NE(at, std::string::npos) << message;
    const std::string aside = message.substr(at, message.find('\n', at) - at);
    EXPECT_TRUE(fs::exists(aside)) << aside;
    EXPECT_EQ(aside.substr(aside.size() - 8), ".damaged");
    EXPECT_TRUE(Stored().empty());
}

} // namespace
} // namespace varno::test
