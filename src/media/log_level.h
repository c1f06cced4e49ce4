// The logger's eight levels and their numbers on the media libraries' own log scale.
#pragma once

#include <string_view>

namespace varno {

enum class LogLevel
{
    Quiet,
    Panic,
    Fatal,
    Error,
    Warning,
    Info,
    Verbose,
    Debug
};

// (ordinal - 1) x 8: LogLevel::Quiet -8, LogLevel::Error 16, LogLevel::Debug 48.
int LibraryLevelOf(LogLevel level);

// The library level divided by 8 (toward zero) plus 1, clamped to LogLevel::Quiet..LogLevel::Debug.
LogLevel LogLevelOfLibraryLevel(int libraryLevel);

// "quiet", "panic", ... "debug".
std::string_view LogLevelWord(LogLevel level);

// "quiet" ... "debug" in any letter case give their library level; any other text must be a decimal
// integer library level, else std::invalid_argument with "'<text>' is not a valid integer value".
int ParseLibraryLevel(std::string_view text);

} // namespace varno
