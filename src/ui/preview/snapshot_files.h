// The snapshot files of the current picture, as the preview and the progress window save them: full
// size and small, as BMP and JPEG, each kind only when the settings ask for it. Each snapshot gets names
// of its own, from the time it was taken, so none replaces an earlier one.
#pragma once

#include "devices/prompter.h"
#include "profiles/ini_file.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <string>

namespace varno::ui {

// The snapshot folder with a trailing "/", created when missing; when it cannot be, the user is told and
// the default folder is created, stored and used instead.
std::string SnapshotFolder(const IniFile& settings, Prompter& prompter);

// The start of one snapshot's file names in `folder` (ending in "/"): "Snapshot_2026-12-14_09-30-05-250",
// followed by "_2", "_3"... when a file of that name is there already. The names add "_full.bmp",
// "_small.jpg" and so on.
QString SnapshotStem(const QString& folder, const QDateTime& taken);

// Saves `full` and `small` as the settings ask (a null image is skipped) under new names; returns the
// folder.
std::string SaveSnapshotFiles(const QImage& full, const QImage& small, const IniFile& settings,
                              Prompter& prompter, const QDateTime& taken = QDateTime::currentDateTime());

} // namespace varno::ui
