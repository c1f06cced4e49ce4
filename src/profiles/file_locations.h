// Where the settings file and the format-parameter file live.
#pragma once

#include "base/system_folders.h"

#include <string>

namespace varno {

// The settings file lives beside the executable when that folder is writable (a build tree, a
// portable copy); otherwise in $XDG_CONFIG_HOME/varno/ (~/.config/varno/ when unset). Ends in "/".
std::string SettingsFolder(const std::string& executableFolder);

// The format-parameter file is read beside the executable when it is there; otherwise from the
// installed data folder (<prefix>/share/varno/, found relative to the executable first). Ends in "/".
std::string FormatFolder(const std::string& executableFolder, const std::string& formatFileName);

} // namespace varno
