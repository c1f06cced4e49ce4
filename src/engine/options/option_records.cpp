/*
 * Converts between local calendar time, counted in days since 1899-12-30, and Unix seconds, taking
 * the zone offset from the C library's localtime_r; it also flattens StreamTags into metadata
 * pairs. UnixSecondsOfLocalDays and LocalDaysNow are inverse directions of the same offset
 * arithmetic.
 */
#include "engine/options/option_records.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace varno {

namespace {
constexpr double kUnixEpochDays = 25569.0; // 1970-01-01 in days since 1899-12-30
constexpr double kSecondsPerDay = 86400.0;
} // namespace

int LocalUtcOffsetMinutes(std::int64_t unixSeconds)
{
    const std::time_t moment = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // If localtime_r fails, the offset is 0, which treats the moment as UTC. tm_gmtoff is in
    // seconds east; division truncates toward zero.
    if (!localtime_r(&moment, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::int64_t UnixSecondsOfLocalDays(double days, int utcOffsetMinutes)
{
    // Worked example: 25570.5 days at offset +60 gives (1.5 - 60/1440) × 86400 = 129600 - 3600 =
    // 126000 seconds, rounded to the nearest second.
    return std::llround((days - kUnixEpochDays - utcOffsetMinutes / 1440.0) * kSecondsPerDay);
}

double LocalDaysNow()
{
    const auto now = std::chrono::system_clock::now();
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    // The offset is taken at the current moment and added before converting seconds to days, the
    // reverse of UnixSecondsOfLocalDays.
    const int offset = LocalUtcOffsetMinutes(static_cast<std::int64_t>(seconds));
    return kUnixEpochDays + (seconds + offset * 60.0) / kSecondsPerDay;
}

std::vector<std::pair<std::string, std::string>> StreamInfoMetadata(const StreamTags& info)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    // Year and track are emitted only when positive, so the default -1 is left out; empty texts
    // below are skipped the same way.
    if (info.Year > 0)
        pairs.emplace_back("year", std::to_string(info.Year));
    if (info.Track > 0)
        pairs.emplace_back("track", std::to_string(info.Track));
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &info.Title},     {"author", &info.Author}, {"copyright", &info.Copyright},
        {"comment", &info.Comment}, {"album", &info.Album},   {"genre", &info.Genre},
    };
    for (const auto& [key, value] : texts) {
        if (!value->empty())
            pairs.emplace_back(key, *value);
    }
    return pairs;
}

} // namespace varno
