/*
 * Builds the one-line progress display from ProgressInfo: the speed, the time left or elapsed, a
 * bar sized to the terminal, and the file's name. The figures are built first. The bar then takes
 * the room left, kept within 10 to 40 marks, and the name fills what remains or is shortened with
 * "...".
 */
#include "app/progress_line.h"

#include "jobs/run_events.h"

#include <algorithm>
#include <cstdio>

namespace varno {

namespace {

constexpr int kNarrowestBar = 10;
constexpr int kWidestBar = 40;

// The first `bytes` bytes of a UTF-8 text, not cutting a character in two.
std::string Utf8Prefix(const std::string& text, std::size_t bytes)
{
    if (bytes >= text.size())
        return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls just before the first
    // byte of a character.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes);
}

} // namespace

std::optional<double> RealTimeSpeed(const ProgressInfo& info, std::int64_t elapsedMicroseconds)
{
    const std::int64_t converted = ConvertedMicroseconds(info);
    if (converted <= 0 || elapsedMicroseconds <= 0)
        return std::nullopt;
    // 90 s of source converted in 50 s gives 1.8.
    return static_cast<double>(converted) / static_cast<double>(elapsedMicroseconds);
}

std::string ProgressBar(const std::string& name, const ProgressInfo& info, std::int64_t elapsedMicroseconds,
                        int columns)
{
    std::string figures;
    if (std::optional<double> speed = RealTimeSpeed(info, elapsedMicroseconds)) {
        char text[32];
        std::snprintf(text, sizeof text, "  %.1fx", *speed);
        figures += text;
    }
    const std::optional<int> percent = ProgressPercent(info);
    if (!percent)
        figures += "  " + ClockText(elapsedMicroseconds) + " elapsed";
    else if (std::optional<std::int64_t> remaining = RemainingMicroseconds(elapsedMicroseconds, info))
        figures += "  " + ClockText(*remaining) + " left";
    figures += "  ";

    // One column short of the terminal width, so the line never wraps; at least 1.
    const int room = std::max(columns - 1, 1);
    std::string head;
    if (percent) {
        const std::string share = " " + std::to_string(*percent) + " %";
        const int rest = static_cast<int>(share.size() + figures.size() + name.size()) + 2;
        // For example, 80 columns, a share " 42 %" of 5 characters, 20 characters of figures and a
        // 10-character name give room 79 and rest 37. The width comes to 42, which is clamped to
        // 40, and marks = 42 × 40 / 100 = 16.
        const int width = std::clamp(room - rest, kNarrowestBar, kWidestBar);
        const int marks = *percent * width / 100;
        head = "[" + std::string(static_cast<std::size_t>(marks), '#') +
               std::string(static_cast<std::size_t>(width - marks), '-') + "]" + share;
    } else {
        figures.erase(0, 2); // no bar before the figures
    }
    std::string line = head + figures;
    // The room left for the name after the bar and figures, or zero if they already fill it.
    const std::size_t left = static_cast<std::size_t>(room) > line.size() ? room - line.size() : 0;
    if (name.size() <= left)
        line += name;
    else if (left > 3)
        line += Utf8Prefix(name, left - 3) + "...";
    // This final cut covers a bar and figures wider than the room, as the bar's 10-mark minimum
    // can make them on a narrow terminal.
    line = Utf8Prefix(line, static_cast<std::size_t>(room));
    // A terminal too narrow for the name: no spaces left hanging where it would be.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

} // namespace varno
