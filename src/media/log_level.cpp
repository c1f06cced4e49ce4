/*
 * Converts between LogLevel and the libraries' numeric scale, where the levels are 8 apart
 * starting at -8 for Quiet, and parses a level given as a word or as an integer.
 */
#include "media/log_level.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

namespace varno {

namespace {

constexpr std::array<std::string_view, 8> kLevelWords = {"quiet",   "panic", "fatal",   "error",
                                                         "warning", "info",  "verbose", "debug"};

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

int LibraryLevelOf(LogLevel level)
{
    // Warning, ordinal 4, gives (4 - 1) × 8 = 24.
    return (static_cast<int>(level) - 1) * 8;
}

std::string_view LogLevelWord(LogLevel level)
{
    return kLevelWords[static_cast<std::size_t>(level)];
}

LogLevel LogLevelOfLibraryLevel(int libraryLevel)
{
    // 32 gives Info, 20 gives Error (20 / 8 = 2). Division truncates toward zero, so -4 gives
    // Panic and -8 gives Quiet; anything past 48 clamps to Debug.
    return static_cast<LogLevel>(std::clamp(libraryLevel / 8 + 1, 0, 7));
}

int ParseLibraryLevel(std::string_view text)
{
    for (std::size_t i = 0; i < kLevelWords.size(); ++i) {
        if (EqualIgnoringCase(text, kLevelWords[i]))
            return LibraryLevelOf(static_cast<LogLevel>(i));
    }
    std::string_view digits = text;
    // from_chars rejects a leading '+', so one is skipped when a digit follows; "+" alone or "+-3"
    // is kept and fails.
    if (digits.size() > 1 && digits.front() == '+' && std::isdigit(static_cast<unsigned char>(digits[1])))
        digits.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text is rejected, so "16x" throws even though "16" parses.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

} // namespace varno
