// The message a dialog shows when its OK cannot reach the settings file: the dialog stays open and
// nothing stored has changed.
#pragma once

#include "devices/prompter.h"
#include "profiles/ini_file.h"

namespace varno::ui {

inline constexpr const char* kUnwritableSettingsMessage =
    "The settings cannot be saved, because this file cannot be written:\n";

void ReportUnwritableSettings(Prompter& prompter, const IniFile& settings);

} // namespace varno::ui
