// A run of any number of jobs holds the files of the job that converts, not those of the whole batch: in
// a process of its own that may keep only 64 files open, 300 tiny jobs all convert.
#include "app/convert_cli.h"
#include "fixtures/media_writer.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

namespace varno::test {
namespace {

namespace fs = std::filesystem;

constexpr int kJobs = 300;
constexpr rlim_t kOpenFileLimit = 64;

// Lowers this process's limit of open files for its lifetime.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        applied_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    bool Applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

TEST(BatchRunTest, ThreeHundredJobsConvertWithSixtyFourOpenFilesAllowed)
{
    TempFolder folder;
    const std::string outputFolder = folder.File("out");
    fs::copy_file(DataFile("varnozuneformat.ini"), folder.File("varnozuneformat.ini"));
    WriteTextFile(folder.File("varnozunevideoconverter.ini"),
                  "[settings]\nOutPutDir=" + outputFolder + "\nFormatCode=0\n");

    // Five pictures and a fifth of a second of sound keep each job short.
    MediaFileRecipe recipe;
    recipe.Video = VideoTrack{};
    recipe.Video->Width = 64;
    recipe.Video->Height = 48;
    recipe.Video->Seconds = 0.2;
    AudioTrack audio;
    audio.Seconds = 0.2;
    recipe.Audio = {audio};
    const std::string clip = folder.File("clip.avi");
    WriteMediaFile(clip, recipe);
    std::vector<std::string> args = {"--edition", "zune", "--size", "64x48"};
    for (int job = 0; job < kJobs; ++job) {
        const std::string copy = folder.File("clip" + std::to_string(job) + ".avi");
        fs::copy_file(clip, copy);
        args.push_back(copy);
    }

    std::ostringstream out, err;
    int status = -1;
    {
        OpenFileLimit limit(kOpenFileLimit);
        ASSERT_TRUE(limit.Applied());
        status = RunConvertCommand(args, folder.Path(), out, err, ConsoleOptions{});
    }
    EXPECT_EQ(status, 0) << err.str().substr(0, 2000);
    const std::string said = out.str();
    EXPECT_TRUE(said.ends_with("300 of 300 files converted.\n"))
        << said.substr(said.size() - std::min<std::size_t>(said.size(), 500));
    int outputs = 0;
    for (const auto& entry : fs::directory_iterator(outputFolder))
        outputs += entry.path().extension() == ".mp4" && fs::file_size(entry.path()) > 0;
    EXPECT_EQ(outputs, kJobs);
}

} // namespace
} // namespace varno::test
