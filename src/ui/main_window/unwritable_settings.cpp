/*
 * Shows a warning whose fixed message is followed by the settings file's path.
 */
#include "ui/main_window/unwritable_settings.h"

namespace varno::ui {

void ReportUnwritableSettings(Prompter& prompter, const IniFile& settings)
{
    prompter.Show(kUnwritableSettingsMessage + settings.Path(), "Warning", PromptIcon::Exclamation);
}

} // namespace varno::ui
