// The desktop program killed mid-run comes back with its list: started under a virtual X server with a
// job list from an earlier session and a file on its command line, made to start its run, killed with
// SIGKILL while the long job converts and started again from the same folder, it shows the same jobs
// with the same edits, the killed job waiting for a run, and no incomplete output.
//   desktop_restart_test PROGRAM FORMAT_FILE TITLE   (run under a virtual X server)
#include "fixtures/media_writer.h"
#include "jobs/job_json.h"
#include "jobs/job_list_file.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

std::string programPath;
std::string formatFilePath;
std::string windowTitle;

bool WaitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// xdotool's output, trimmed; empty when it failed.
std::string Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput().trimmed().toStdString();
}

class DesktopProgram
{
public:
    DesktopProgram(const TempFolder& folder, const QStringList& arguments)
    {
        process_.setProgram(QString::fromStdString(folder.File("varno")));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start();
        if (!process_.waitForStarted(10000))
            ADD_FAILURE() << "cannot start " << process_.program().toStdString();
    }
    ~DesktopProgram() { Kill(); }
    void Kill()
    {
        if (process_.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished(10000);
    }
    // File > Start, as the keyboard chooses it.
    bool StartRun()
    {
        const std::string window = Xdotool(
            {"search", "--sync", "--onlyvisible", "--name", QString::fromStdString("^" + windowTitle)});
        if (window.empty())
            return false;
        const QString id = QString::fromStdString(window.substr(0, window.find('\n')));
        // The bare server has no window manager to activate windows: the focus is given directly.
        Xdotool({"windowfocus", "--sync", id});
        Xdotool({"key", "--clearmodifiers", "alt+f"});
        QThread::msleep(500);
        Xdotool({"key", "--clearmodifiers", "s"});
        return true;
    }

private:
    QProcess process_;
};

std::vector<SavedJob> Stored(const std::string& path)
{
    return LoadJobList(path).Jobs;
}

// A job as the list stores it, less what a run or a restart changes: its output name.
QJsonObject Edits(const SavedJob& job)
{
    QJsonObject record = JobRecordToJson(job.Record);
    record.remove("destination");
    return record;
}

TEST(DesktopProgram, KilledMidRunItComesBackWithTheSameListAndNoIncompleteOutput)
{
    TempFolder folder;
    fs::copy_file(programPath, folder.File("varno"));
    // The program converts in the worker installed beside it.
    fs::copy_file(fs::path(programPath).parent_path() / "varno-worker", folder.File("varno-worker"));
    fs::copy_file(formatFilePath, folder.File(fs::path(formatFilePath).filename().string()));
    qputenv("HOME", QByteArray::fromStdString(folder.Path()));
    fs::create_directories(folder.File("out"));
    const std::string settings =
        folder.File(fs::path(formatFilePath).filename().string() == "varnovideoformat.ini"
                        ? "varnovideoconverter.ini"
                        : "varnozunevideoconverter.ini");
    WriteTextFile(settings, "[settings]\nOutPutDir=" + folder.File("out") + "\n");

    // An edited short job from an earlier session, and a long one named on the command line.
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    recipe.Audio.push_back(AudioTrack{});
    const std::string shortClip = folder.File("short.avi");
    WriteMediaFile(shortClip, recipe);
    recipe.Video->Width = 640;
    recipe.Video->Height = 480;
    recipe.Video->Seconds = recipe.Audio[0].Seconds = 60;
    const std::string longClip = folder.File("long.avi");
    WriteMediaFile(longClip, recipe);
    JobRecord edited;
    edited.SourceFile = shortClip;
    edited.Duration = 2'000'000;
    edited.DurationSec = 2;
    edited.TrimStart = 500'000;
    edited.Edits.Text.Text = "VARNO";
    edited.Edits.Text.Font.Size = 20;
    edited.Edits.Effects.Saturation = 400;
    edited.Edits.Crop = {8, 8, 8, 8};
    edited.CropTopView = 4;
    const std::string listFile = JobListPath(settings);
    ASSERT_TRUE(SaveJobList(listFile, {{edited, true, JobStatus::NotConverted, ""}}));

    std::vector<SavedJob> beforeKill;
    {
        DesktopProgram program(folder, {QString::fromStdString(longClip)});
        ASSERT_TRUE(WaitFor([&] { return Stored(listFile).size() == 2; }, 30000)) << "the file did not join";
        ASSERT_TRUE(program.StartRun());
        // Killed once the short job is done and the long one has written part of its output.
        ASSERT_TRUE(WaitFor(
            [&] {
                beforeKill = Stored(listFile);
                return beforeKill.size() == 2 && beforeKill[0].Status == JobStatus::Done &&
                       beforeKill[1].Status == JobStatus::Converting &&
                       fs::exists(beforeKill[1].Record.DestFile) &&
                       fs::file_size(beforeKill[1].Record.DestFile) > 0;
            },
            30000))
            << "the run did not get to the long job";
        program.Kill();
    }
    const std::string partial = beforeKill[1].Record.DestFile;
    ASSERT_TRUE(fs::exists(partial));

    DesktopProgram again(folder, {});
    std::vector<SavedJob> restored;
    ASSERT_TRUE(WaitFor(
        [&] {
            restored = Stored(listFile);
            return restored.size() == 2 && restored[1].Status != JobStatus::Converting;
        },
        30000))
        << "the list was not restored";
    EXPECT_FALSE(fs::exists(partial)) << "the incomplete output is removed";
    EXPECT_EQ(restored[0].Status, JobStatus::Done);
    EXPECT_EQ(restored[1].Status, JobStatus::NotConverted);
    EXPECT_TRUE(restored[0].Checked && restored[1].Checked);
    EXPECT_TRUE(fs::exists(restored[0].Record.DestFile)) << "the done job's output stays";
    for (std::size_t job = 0; job < 2; ++job)
        EXPECT_EQ(Edits(restored[job]), Edits(beforeKill[job])) << job;
    EXPECT_EQ(restored[0].Record.Edits.Text.Text, "VARNO");
    EXPECT_EQ(restored[0].Record.TrimStart, 500'000);
}

} // namespace
} // namespace varno::test

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        fprintf(stderr, "usage: %s PROGRAM FORMAT_FILE TITLE\n", argv[0]);
        return 2;
    }
    varno::test::programPath = argv[1];
    varno::test::formatFilePath = argv[2];
    varno::test::windowTitle = argv[3];
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
