// The cues of a subtitle text (SubRip, WebVTT, or the events of ASS/SSA) with the lines they stand on, so
// that a fault can be shown where the user would look for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

enum class SubtitleFormat
{
    SubRip,
    WebVtt,
    Ass // also SSA
};

// The format of a subtitle file by its extension (.srt, .vtt, .ass, .ssa, any letter case).
std::optional<SubtitleFormat> SubtitleFormatOfFile(std::string_view fileName);

struct SubtitleCue
{
    int Line = 0;           // of its times, from 1
    std::int64_t Start = 0; // µs from the start of the video
    std::int64_t End = 0;
};

struct CueFault
{
    int Line = 0; // from 1; 0 for the whole file
    std::string Text;
};

struct SubtitleCues
{
    std::vector<SubtitleCue> Cues;
    std::optional<CueFault> Fault; // the first thing that makes the text unusable
};

// Reads the cues of a UTF-8 text. A cue whose times or fields are cut off by the end of the text is a
// fault ("the file ends in the middle of a cue"), as are lines that should hold times and do not. A cue
// ending before it starts is left for CheckCueTimes.
SubtitleCues ReadCues(std::string_view text, SubtitleFormat format);

// The first cue that ends before it starts, or starts after `videoEnd` (µs; 0 or less when unknown).
std::optional<CueFault> CheckCueTimes(const std::vector<SubtitleCue>& cues, std::int64_t videoEnd);

} // namespace varno
