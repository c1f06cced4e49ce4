// The snapshot files of the current picture, as the preview and the progress window save them: full
// size and small, as BMP and JPEG, each kind only when the settings ask for it, under fixed names in
// the snapshot folder (each snapshot replaces the previous one).
#pragma once

#include "devices/prompter.h"
#include "profiles/ini_file.h"

#include <QImage>
#include <string>

namespace varno::ui {

// The snapshot folder with a trailing "/", created when missing; when it cannot be, the user is told and
// the default folder is created, stored and used instead.
std::string SnapshotFolder(const IniFile& settings, Prompter& prompter);

// Saves `full` and `small` as the settings ask (a null image is skipped); returns the folder.
std::string SaveSnapshotFiles(const QImage& full, const QImage& small, const IniFile& settings,
                              Prompter& prompter);

} // namespace varno::ui
