// Subtitle files that sit beside a video under its name: "film.srt" for "film.mkv", or with a language tag
// between, "film.en.srt".
#pragma once

#include <string>
#include <vector>

namespace varno {

// The subtitle files (.srt, .ass, .ssa, .vtt) beside `source` named after it, best first: the exact names
// in that order of extensions, then the tagged ones by name.
std::vector<std::string> SidecarSubtitleFiles(const std::string& source);

} // namespace varno
