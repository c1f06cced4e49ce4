// The filter that draws text subtitles into a job's pictures, at the end of its chain (after crop and
// zoom), so that they sit inside the output picture.
#pragma once

#include "jobs/subtitle_choice.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varno {

struct TextSubtitleBurn
{
    std::string File;           // a subtitle file, or the source for one of its streams
    int Stream = -1;            // among the source's subtitle streams; -1 for a subtitle file
    std::string Charset;        // of a file the library does not read as UTF-8 by itself; empty for none
    bool OwnStyles = false;     // an ASS/SSA script keeps its own look; the user's style is for the others
    std::int64_t TimeShift = 0; // µs from the chain's picture times to the subtitles' times
    SubtitleStyle Style;
};

// `value` escaped for an option of a filter in a filter chain text: colons, quotes and backslashes for the
// option, then brackets, commas and semicolons (and the first escapes) for the chain.
std::string EscapeFilterValue(std::string_view value);

// The chain text: the subtitles filter, between two time shifts when the pictures' times are not the
// subtitles' (a trim start, a source starting after 0).
std::string TextSubtitleFilter(const TextSubtitleBurn& burn);

} // namespace varno
