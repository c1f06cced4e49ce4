// The sources of the benchmarks that run many short jobs: a fifth of a second of tiny pictures and sound
// each, one file cut from the conversion fixture under every job's name.
#pragma once

#include <cstdint>
#include <string>

namespace varno::bench {

inline constexpr const char* kShortJobFrameSize = "64x48";
inline constexpr std::int64_t kShortJobMicroseconds = 200000;

// The source of job `index` in `folder`.
std::string ShortJobSource(const std::string& folder, int index);

// Writes the sources of jobs 0 to `count` - 1 into `folder` (which must exist), cut from `fixture`.
void WriteShortJobSources(const std::string& fixture, const std::string& folder, int count);

} // namespace varno::bench
