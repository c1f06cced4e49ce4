// The command-line converter's verbs, apart from main() so tests can run them in-process.
#pragma once

#include "app/convert_run.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace varno {

// Exit statuses: 0 done, 1 a file could not be read or converted, 2 the command line was not understood
// (unknown flag, code or edition, a value out of range, an image that cannot be read, or a trim or crop
// that does not fit a file), 130 a conversion run stopped by Ctrl-C.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs the converter with `args` (without the program name). Settings and format-parameter files are
// found from `executableFolder` as the desktop program finds them.
// `console` says how conversion progress is shown.
int RunConvertCommand(const std::vector<std::string>& args, const std::string& executableFolder,
                      std::ostream& out, std::ostream& err, const ConsoleOptions& console = {});

} // namespace varno
