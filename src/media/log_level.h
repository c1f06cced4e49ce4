// The logger's eight levels and their numbers on the media libraries' own log scale.
#pragma once

#include <string_view>

namespace varno {

enum LogLevel
{
    llQuiet,
    llPanic,
    llFatal,
    llError,
    llWarning,
    llInfo,
    llVerbose,
    llDebug
};

// (ordinal - 1) x 8: llQuiet -8, llError 16, llDebug 48.
int LibraryLevelOf(LogLevel level);

// The library level divided by 8 (toward zero) plus 1, clamped to llQuiet..llDebug.
LogLevel LogLevelOfLibraryLevel(int libraryLevel);

// "quiet" ... "debug" in any letter case give their library level; any other text must be a decimal
// integer library level, else std::invalid_argument with "'<text>' is not a valid integer value".
int ParseLibraryLevel(std::string_view text);

} // namespace varno
