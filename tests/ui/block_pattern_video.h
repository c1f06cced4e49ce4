// A lossless grey video whose picture is a grid of flat blocks of distinct levels, the same in every
// frame, so that a test can tell from a part of a converted picture which part of the source it shows.
#pragma once

#include <string>

namespace varno::test {

inline constexpr int kPatternBlock = 40;

// The luma level of the block holding source pixel (x, y); neighbouring blocks differ by at least 48.
int PatternLevel(int x, int y);

// Writes `path` (Matroska with FFV1 pictures) of `frames` pictures of width x height at 25 fps; throws
// std::runtime_error naming the step that failed.
void WriteBlockPatternVideo(const std::string& path, int width, int height, int frames);

} // namespace varno::test
