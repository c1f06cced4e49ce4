// Names of output files: the source's name with "_(new)" in the output folder, never an existing file.
#pragma once

#include "devices/prompter.h"
#include "profiles/ini_file.h"

#include <set>
#include <string>
#include <string_view>

namespace varno {

// The output folder stored in the settings (the default folder when none is stored), created with its
// missing parents. When it cannot be created, says so, creates the default folder and stores it.
// Ends in "/".
std::string PrepareOutputFolder(const IniFile& settings, Prompter& prompter);

// The output folder stored in the settings (the default folder when none is stored), ending in "/",
// as it stands: nothing is created or stored.
std::string StoredOutputFolder(const IniFile& settings);

// `folder` (one run's own choice, not the stored one) created with its missing parents. When it cannot be
// created, says so and uses the default folder, created as well; nothing is stored. Ends in "/".
std::string PrepareGivenOutputFolder(std::string folder, Prompter& prompter);

// The full output path in `folder` (ending in "/") for `sourcePath` with `extension`, by the rule below.
std::string OutputFileNameIn(const std::string& folder, std::string_view sourcePath,
                             std::string_view extension, const std::set<std::string>& takenNames = {});

// The full output path for `sourcePath` with `extension` (".mp4"): folder + name + "_(new)" + extension,
// or "_(new_1)", "_(new_2)", ... when that file exists or the name is in `takenNames` (names already given
// to earlier jobs of the same run).
std::string OutputFileName(const IniFile& settings, Prompter& prompter, std::string_view sourcePath,
                           std::string_view extension, const std::set<std::string>& takenNames = {});

} // namespace varno
