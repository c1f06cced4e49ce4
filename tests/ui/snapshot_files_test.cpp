// Every snapshot is saved under names of its own: two taken at the same moment, or with the clock set
// back, never replace each other's files.
#include "devices/recording_prompter.h"
#include "snapshot_kinds.h"
#include "support/temp_folder.h"
#include "ui/preview/snapshot_files.h"

#include <QDateTime>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace varno::test {
namespace {

// Three snapshots with the same time stamp get the plain stem, then _2, then _3. Each stem has
// four files: full and small, each as bmp and jpg.
TEST(SnapshotFiles, EachSnapshotGetsNewNamesFromItsTimeAndNeverReplacesOne)
{
    TempFolder folder;
    const std::string snapshots = folder.File("snaps");
    IniFile settings(folder.File("settings.ini"));
    // The snapshot folder does not exist yet, so listing it afterwards relies on the save having
    // created it.
    WriteTextFile(settings.Path(), "[settings]\nSnapOutPutDir=" + snapshots + "\n");
    RecordingPrompter prompter;
    QImage full(64, 48, QImage::Format_RGB888);
    QImage small(32, 24, QImage::Format_RGB888);
    // The time includes milliseconds, which appear as the last three-digit group of each stem, so
    // every name is known in advance.
    const QDateTime taken(QDate(2026, 12, 14), QTime(9, 30, 5, 250));

    std::set<std::string> names;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    // Each round uses its own colour so the saved pictures can be told apart. Passing the same
    // time every round forces the names to clash.
    for (const QColor& colour : colours) {
        full.fill(colour);
        small.fill(colour);
        ui::SaveSnapshotFiles(full, small, settings, prompter, taken);
    }
    for (const auto& entry : std::filesystem::directory_iterator(snapshots))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(
        names,
        (std::set<std::string>{
            "Snapshot_2026-12-14_09-30-05-250_full.bmp", "Snapshot_2026-12-14_09-30-05-250_full.jpg",
            "Snapshot_2026-12-14_09-30-05-250_small.bmp", "Snapshot_2026-12-14_09-30-05-250_small.jpg",
            "Snapshot_2026-12-14_09-30-05-250_2_full.bmp", "Snapshot_2026-12-14_09-30-05-250_2_full.jpg",
            "Snapshot_2026-12-14_09-30-05-250_2_small.bmp", "Snapshot_2026-12-14_09-30-05-250_2_small.jpg",
            "Snapshot_2026-12-14_09-30-05-250_3_full.bmp", "Snapshot_2026-12-14_09-30-05-250_3_full.jpg",
            "Snapshot_2026-12-14_09-30-05-250_3_small.bmp", "Snapshot_2026-12-14_09-30-05-250_3_small.jpg"}));
    // Each keeps its own picture.
    const std::string stems[] = {"Snapshot_2026-12-14_09-30-05-250", "Snapshot_2026-12-14_09-30-05-250_2",
                                 "Snapshot_2026-12-14_09-30-05-250_3"};
    // The colour at one pixel of each full bitmap shows that no later save overwrote an earlier
    // file.
    for (int index = 0; index < 3; ++index) {
        const QImage saved(QString::fromStdString(snapshots + "/" + stems[index] + "_full.bmp"));
        EXPECT_EQ(saved.pixelColor(10, 10), colours[index]) << stems[index];
    }

    // Any one file of a stem's four already there moves the snapshot to the next number.
    std::filesystem::remove_all(snapshots);
    // The folder is emptied so that only the one planted file can cause a clash.
    std::filesystem::create_directories(snapshots);
    // Only the small jpg exists for the stem one second later, yet that alone moves that time to
    // _2.
    WriteTextFile(snapshots + "/Snapshot_2026-12-14_09-30-06-250_small.jpg", "an earlier snapshot");
    EXPECT_EQ(ui::SnapshotStem(QString::fromStdString(snapshots + "/"), taken.addSecs(1)).toStdString(),
              snapshots + "/Snapshot_2026-12-14_09-30-06-250_2");
    // No files remain for the original time in the emptied folder, so its plain stem is free
    // again.
    EXPECT_EQ(ui::SnapshotStem(QString::fromStdString(snapshots + "/"), taken).toStdString(),
              snapshots + "/Snapshot_2026-12-14_09-30-05-250");
    // No prompt was raised, either for the saves or for the clashes.
    EXPECT_TRUE(prompter.prompts.empty());
}

} // namespace
} // namespace varno::test
