/*
 * Saves snapshot images. SaveSnapshotFiles reads the snapshot settings, gets the folder from
 * SnapshotFolder (which may replace an unusable folder in the settings) and a stem from
 * SnapshotStem, then writes each requested size in each requested format under that stem. A stem
 * counts as taken if any of the four possible names exists, even when the current settings would
 * not write that kind.
 */
#include "ui/preview/snapshot_files.h"

#include "base/system_folders.h"
#include "profiles/program_settings.h"
#include "profiles/settings_keys.h"

#include <QFileInfo>
#include <filesystem>

namespace varno::ui {

std::string SnapshotFolder(const IniFile& settings, Prompter& prompter)
{
    std::string folder =
        settings.ReadString(settings::kSection, settings::kSnapOutputDir, settings::DefaultOutputFolder());
    // Errors from creating the folder are not acted on; the is_directory check decides whether the
    // folder can be used, and that check also fails for a path that names a file.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        const std::string fallback = settings::DefaultOutputFolder();
        prompter.Show("Cannot create output directory:" + folder + ".It will create default directory " +
                          fallback + "!",
                      "Warning");
        std::filesystem::create_directories(fallback, error);
        // The fallback is written back, so the next call reads the default folder from the
        // settings.
        settings.WriteString(settings::kSection, settings::kSnapOutputDir, fallback);
        folder = fallback;
    }
    // The trailing separator is needed because SnapshotStem joins folder and name by plain
    // concatenation.
    return WithSlash(folder);
}

QString SnapshotStem(const QString& folder, const QDateTime& taken)
{
    const QString stamp = folder + "Snapshot_" + taken.toString("yyyy-MM-dd_HH-mm-ss-zzz");
    // Two snapshots in one millisecond, or a clock set back: the next free number follows the time.
    auto inUse = [](const QString& stem) {
        for (const char* name : {"_full.bmp", "_full.jpg", "_small.bmp", "_small.jpg"})
            if (QFileInfo::exists(stem + name))
                return true;
        return false;
    };
    QString stem = stamp;
    // Numbering starts at 2, with the bare stamp counting as the first: if the stamp and "_2" are
    // taken, the stem ends in "_3".
    for (int number = 2; inUse(stem); ++number)
        stem = stamp + "_" + QString::number(number);
    return stem;
}

std::string SaveSnapshotFiles(const QImage& full, const QImage& small, const IniFile& settings,
                              Prompter& prompter, const QDateTime& taken)
{
    const ProgramSettings stored = ReadProgramSettings(settings);
    const std::string folder = SnapshotFolder(settings, prompter);
    const QString stem = SnapshotStem(QString::fromStdString(folder), taken);
    auto save = [&](const QImage& image, const char* size) {
        if (image.isNull())
            return;
        if (stored.SnapBmp)
            image.save(stem + "_" + size + ".bmp", "BMP");
        if (stored.SnapJpg)
            image.save(stem + "_" + size + ".jpg", "JPG", stored.JpgCmp);
    };
    if (stored.SnapFullSize)
        save(full, "full");
    if (stored.SnapSmallSize)
        save(small, "small");
    // The folder is returned even when nothing was written, for example when both size settings
    // are off.
    return folder;
}

} // namespace varno::ui
