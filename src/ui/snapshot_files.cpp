/*
 * Finds or creates the snapshot folder named in the settings, and writes the full and small
 * pictures there as BMP and JPEG files, each kind switched by its own setting.
 */
#include "ui/snapshot_files.h"

#include "base/system_folders.h"
#include "profiles/settings_keys.h"

#include <filesystem>

namespace varno::ui {

std::string SnapshotFolder(const IniFile& settings, Prompter& prompter)
{
    std::string folder =
        settings.ReadString(settings::kSection, settings::kSnapOutputDir, settings::DefaultOutputFolder());
    // The error_code overloads keep failures from throwing. Success is judged afterwards by
    // is_directory, so a folder that already exists passes even though create_directories made
    // nothing.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        const std::string fallback = settings::DefaultOutputFolder();
        prompter.Show("Cannot create output directory:" + folder + ".It will create default directory " +
                          fallback + "!",
                      "Warning");
        std::filesystem::create_directories(fallback, error);
        // The fallback is written to the settings, so later calls read it directly instead of
        // trying the refused folder again.
        settings.WriteString(settings::kSection, settings::kSnapOutputDir, fallback);
        folder = fallback;
    }
    return WithSlash(folder);
}

std::string SaveSnapshotFiles(const QImage& full, const QImage& small, const IniFile& settings,
                              Prompter& prompter)
{
    // Only a stored 1 switches a kind on.
    auto on = [&](std::string_view key) {
        // A missing key reads as 1, so every kind is on until a different value is stored.
        return settings.ReadInteger(settings::kSection, key, 1) == 1;
    };
    const std::string folder = SnapshotFolder(settings, prompter);
    const int quality =
        settings.ReadInteger(settings::kSection, settings::kJpgCompression, settings::kJpgCompressionDefault);
    const bool bmp = on(settings::kSnapBmp);
    const bool jpg = on(settings::kSnapJpg);
    const QString base = QString::fromStdString(folder);
    auto save = [&](const QImage& image, const char* size) {
        if (image.isNull())
            return;
        if (bmp)
            image.save(base + "Snapshot_" + size + ".bmp", "BMP");
        if (jpg)
            image.save(base + "Snapshot_" + size + ".jpg", "JPG", quality);
    };
    if (on(settings::kSnapFullSize))
        save(full, "full");
    if (on(settings::kSnapSmallSize))
        save(small, "small");
    return folder;
}

} // namespace varno::ui
