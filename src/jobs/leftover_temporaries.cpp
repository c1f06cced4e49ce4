/*
 * Deletes the temporaries a writer left beside a target file once their writing process no longer
 * runs, and returns how many it deleted. The writer's process id is read from each matching name,
 * and a signal-zero probe tells whether that process still runs.
 */
#include "jobs/leftover_temporaries.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/types.h>

namespace varno {

namespace {

bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The writer's process id when `name` is a temporary of `target`: "." target "." pid "." n "." random.
std::optional<long long> WriterOf(std::string_view name, std::string_view target)
{
    const std::string prefix = "." + std::string(target) + ".";
    if (name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    std::string_view parts[3];
    for (int part = 0; part < 3; ++part) {
        const std::size_t dot = part < 2 ? rest.find('.') : std::string_view::npos;
        parts[part] = rest.substr(0, dot);
        // For target "film.mp4", ".film.mp4.4711.3.829" gives 4711; a further dot makes the last
        // part non-digit, and the name is refused.
        if (!AllDigits(parts[part]) || (part < 2 && dot == std::string_view::npos))
            return std::nullopt;
        rest = part < 2 ? rest.substr(dot + 1) : std::string_view();
    }
    // Ten or more digits are refused, which keeps the id within what stoll and pid_t hold.
    if (parts[0].size() > 9)
        return std::nullopt;
    return std::stoll(std::string(parts[0]));
}

bool ProcessRuns(long long pid)
{
    // EPERM means the process exists but belongs to someone else, so its files are left alone.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int RemoveLeftoverTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string name = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    int removed = 0;
    // With the error-code overload, a folder that cannot be read yields no entries, so zero is
    // returned.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::optional<long long> writer = WriterOf(entry.path().filename().string(), name);
        if (!writer || ProcessRuns(*writer) || !entry.is_regular_file(error))
            continue;
        if (fs::remove(entry.path(), error))
            ++removed;
    }
    return removed;
}

} // namespace varno
