// Durations and file sizes as the probe and the engine print them.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// "hh:mm:ss.zzz" of microseconds (hours are not wrapped: 100:00:00.000); "N/A" for the libraries'
// no-timestamp value.
std::string FormatTimestamp(std::int64_t microseconds);

// "%.2f GB" above 1 GiB, "%.2f MB" above 1 MiB, "%.2f KB" above 1 KiB, else "%d Byte".
std::string FormatFileSize(std::int64_t bytes);

} // namespace varno
