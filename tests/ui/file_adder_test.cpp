/*
 * Tests the FileAdder, which reads the given files through the probe it is handed and adds one row
 * per file to the job list. The fixture's probe holds each file until the test raises released
 * past that file's index, or until the adder signals a stop. The tests use this to check that the
 * event loop keeps turning during a read, that rows keep the order of the given paths, and that
 * destroying the adder mid-read stops the reading.
 */
#include "devices/recording_prompter.h"
#include "support/temp_folder.h"
#include "ui/main_window/file_adder.h"
#include "ui/main_window/job_list.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace varno::test {
namespace {

// Adding with a probe that reads each file only when the test lets it (a file on a very slow disk),
// or until the adding stops.
class FileAdderTest : public ::testing::Test
{
protected:
    // Output names are worked out into the temporary folder.
    FileAdderTest() { settings.WriteString("settings", "OutPutDir", folder.File("out")); }

    ProbedSource SlowProbe(const std::string&, const std::function<bool()>& stopped)
    {
        // Each call takes the next index, 0 for the first file read, and is let through once
        // released exceeds it. So released = 1 frees only the first file and 3 frees all three.
        // The 3'000'000 shows as 0:00:03 in the length column.
        const int file = started++;
        while (file >= released && !stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ProbedSource{false, !stopped(), 3'000'000, {}};
    }

    std::unique_ptr<ui::FileAdder> MakeAdder()
    {
        return std::make_unique<ui::FileAdder>(
            list, settings, formatFile, prompter,
            [this](const std::string& path, const std::function<bool()>& stopped) {
                return SlowProbe(path, stopped);
            });
    }

    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            rows << list.topLevelItem(row)->text(ui::kSourceColumn);
        return rows;
    }

    TempFolder folder;
    IniFile settings{folder.File("settings.ini")};
    IniFile formatFile{folder.File("format.ini"), false};
    RecordingPrompter prompter;
    QWidget window;
    QTreeWidget list{&window};
    // Atomic because the probe waits on another thread while the test's event loop keeps turning
    // and writes released.
    std::atomic<int> started{0};
    std::atomic<int> released{0};
};

TEST_F(FileAdderTest, TheWindowGoesOnAnsweringWhileFilesAreReadAndRowsFollowTheirOrder)
{
    auto adder = MakeAdder();
    const QStringList paths = {"/media/c.avi", "/media/a.avi", "/media/b.avi"};
    std::optional<int> added;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(adder->Start(paths, [&](int count) { added = count; }));
    EXPECT_LT(clock.elapsed(), 100) << "starting does not wait for a file";
    EXPECT_FALSE(adder->Start(paths, [](int) {})) << "one adding at a time";

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QTest::qWait(300);
    // The ticker fires every 10 ms, so 300 ms gives about 30 ticks; at least 10 shows that the
    // first file did not block the window.
    EXPECT_GE(ticks, 10) << "the event loop turned while the first file was being read";
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_TRUE(adder->Busy());

    released = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.topLevelItemCount() == 1; }, 5000));
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    released = 3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 5000));
    EXPECT_EQ(*added, 3);
    // Rows keep the given order c, a, b and are not sorted.
    EXPECT_EQ(Rows(), paths);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0)) << "the first row stays selected";
    EXPECT_EQ(list.topLevelItem(2)->text(ui::kLengthColumn), "0:00:03");
    EXPECT_FALSE(adder->Busy());
    EXPECT_TRUE(prompter.prompts.empty());
}

TEST_F(FileAdderTest, ClosingMidAddStopsTheReadingAndAddsNothingMore)
{
    auto adder = MakeAdder();
    bool done = false;
    released = 1;
    ASSERT_TRUE(
        adder->Start({"/media/one.avi", "/media/two.avi", "/media/three.avi"}, [&](int) { done = true; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.topLevelItemCount() == 1 && started == 2; }, 5000));
    QElapsedTimer clock;
    clock.start();
    // Destroying the adder makes stopped() true, which ends the second file's wait. The done
    // callback never runs and the third file is never started.
    adder.reset(); // the window closes while the second file is still being read
    EXPECT_LT(clock.elapsed(), 2000);
    QTest::qWait(50);
    EXPECT_FALSE(done);
    EXPECT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(started, 2) << "the third file is never read";
}

} // namespace
} // namespace varno::test
