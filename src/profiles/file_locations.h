// Where the settings file, the format-parameter file and the manual live.
#pragma once

#include "base/system_folders.h"

#include <string>

namespace varno {

// The settings file lives beside the executable when that folder is writable (a build tree, a
// portable copy) and is not an installed copy's (whose format-parameter file is in <prefix>/share/varno/
// rather than beside it); otherwise in $XDG_CONFIG_HOME/varno/ (~/.config/varno/ when unset). Ends in
// "/".
std::string SettingsFolder(const std::string& executableFolder, const std::string& formatFileName);

// The format-parameter file is read beside the executable when it is there; otherwise from the
// installed data folder (<prefix>/share/varno/, found relative to the executable first). Ends in "/".
std::string FormatFolder(const std::string& executableFolder, const std::string& formatFileName);

// The program's manual ("manual/index.html"), found as the format-parameter file is; empty when there is
// none.
std::string ManualFile(const std::string& executableFolder);

} // namespace varno
