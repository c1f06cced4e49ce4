// Durations and file sizes as the probe and the engine print them.
#pragma once

#include <cstdint>
#include <string>

namespace varno {

// "hh:mm:ss.zzz" of microseconds (hours are not wrapped: 100:00:00.000); "N/A" for the libraries'
// no-timestamp value.
std::string FormatTimestamp(std::int64_t microseconds);

// A length in whole seconds as hours (not padded), minutes and seconds: 3,723 gives "1:02:03"; a
// negative length counts as 0.
std::string FormatLength(std::int64_t seconds);

// "%.2f GB" above 1 GiB, "%.2f MB" above 1 MiB, "%.2f KB" above 1 KiB, else "%d Byte".
std::string FormatFileSize(std::int64_t bytes);

} // namespace varno
