// Outputs that cannot be written to their end: a full file system, and writes refused at the program's own
// I/O layer. Each job fails with the system's reason and leaves no file; the run goes on.
#include "component_test_base.h"
#include "convert/convert_component.h"
#include "fixtures/media_fixtures.h"
#include "media/unicode_io.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
}

namespace varno::test {
namespace {

class OutputFailureTest : public ComponentTestBase
{
protected:
    void TearDown() override { SetOutputWriteFailure(std::nullopt); }

    // Converts the two-second clip to each of `outputs` in one run, in this thread.
    void ConvertClipTo(const std::vector<std::string>& outputs)
    {
        component.ClearTasks();
        terminations.clear();
        for (const std::string& output : outputs) {
            const int index = component.AddTask(fixtures.VideoWithAudio());
            ASSERT_GE(index, 0) << component.LastError();
            OutputOptions options;
            options.VideoCodec = "mpeg4";
            ASSERT_TRUE(component.SetOutputFile(index, output, &options)) << component.LastError();
        }
        component.StartTask(0);
    }

    void ExpectFailedWithoutFile(std::size_t job, const std::string& output, const std::string& reason)
    {
        ASSERT_GT(terminations.size(), job);
        EXPECT_EQ(terminations[job].TaskIndex, static_cast<int>(job));
        EXPECT_TRUE(terminations[job].Exception);
        EXPECT_NE(terminations[job].ExceptionMsg.find(reason), std::string::npos)
            << terminations[job].ExceptionMsg;
        EXPECT_FALSE(std::filesystem::exists(output)) << "an incomplete output is removed";
    }
};

// A file system of 300 KB, made and removed by the test; it needs the right to mount.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const std::string& path) : path_(path)
    {
        std::filesystem::create_directory(path_);
        mounted_ = ::geteuid() == 0 && ::mount("varno-test", path_.c_str(), "tmpfs", 0, "size=300k") == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

TEST_F(OutputFailureTest, AFullDiskFailsEachJobWithTheSystemsReasonAndLeavesNoFile)
{
    SmallFileSystem small(folder.File("small"));
    if (!small.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs the superuser; not tried";
    // Most of the room is taken already, so the clip's output cannot fit.
    WriteTextFile(folder.File("small/filler"), std::string(280 * 1024, 'x'));
    const std::vector<std::string> outputs = {folder.File("small/first.avi"),
                                              folder.File("small/second.avi")};
    ConvertClipTo(outputs);

    ASSERT_EQ(terminations.size(), 3u);
    ExpectFailedWithoutFile(0, outputs[0], "No space left on device");
    ExpectFailedWithoutFile(1, outputs[1], "No space left on device");
    EXPECT_EQ(terminations[2].TaskIndex, kAllTasksDone);
}

TEST_F(OutputFailureTest, AWriteRefusedAnywhereInTheFileFailsTheJobAndTheNextConverts)
{
    const std::string whole = folder.File("whole.avi");
    ConvertClipTo({whole});
    ASSERT_TRUE(std::filesystem::exists(whole));
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(whole));

    // Refused from the first byte on, from the middle on, and only the last byte.
    for (const std::int64_t room : {std::int64_t{0}, size / 2, size - 1}) {
        SCOPED_TRACE(room);
        const std::string refused = folder.File("refused.avi");
        const std::string after = folder.File("after.avi");
        SetOutputWriteFailure(OutputWriteFailure{refused, AVERROR(ENOSPC), room});
        ConvertClipTo({refused, after});

        ASSERT_EQ(terminations.size(), 3u);
        ExpectFailedWithoutFile(0, refused, "No space left on device");
        EXPECT_TRUE(terminations[1].Finished) << terminations[1].ExceptionMsg;
        EXPECT_FALSE(terminations[1].Exception);
        EXPECT_EQ(std::filesystem::file_size(after), std::filesystem::file_size(whole));
    }
}

} // namespace
} // namespace varno::test
