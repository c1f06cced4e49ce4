// The subtitle file a user keeps beside a video under the video's own name: "film.srt" beside
// "film.mkv", or with a language tag, "film.en.srt". Found when the video is added to the list.
#pragma once

#include <string>

namespace varno {

// The full path of the subtitle file beside `video`, or empty when there is none. A file without a tag
// comes before tagged ones; among those the first by name; .srt before .ass, .ssa and .vtt.
std::string SubtitleFileBeside(const std::string& video);

} // namespace varno
