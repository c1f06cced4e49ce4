// What the trim dialog stores for a chosen start and end: a job's trim start and length, and the whole
// seconds its row shows as the trimmed length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varno {

struct TrimSetting
{
    std::int64_t TrimStart = 0;  // µs
    std::int64_t TrimLength = 0; // µs; 0 = to the end of the source
    // The row's "Trimmed Length" in whole seconds; none leaves the row as it is.
    std::optional<std::int64_t> ShownSeconds;
};

// `start` and `end` as chosen, `duration` of the source (all µs; a duration of 0 or less is unknown).
// A range that is not a span within the source stands for the whole source from `start`. A length
// within 1 ms of nothing or of the whole source means "to the end". With an unknown duration a span is
// taken as chosen, since there is no end to check it against.
TrimSetting TrimFromRange(std::int64_t start, std::int64_t end, std::int64_t duration);

enum class TrimPoint
{
    Start,
    End,
};

// A start or an end typed by the user: the time, or the message that says why the text is not one.
struct TypedTrimTime
{
    std::optional<std::int64_t> Time; // µs
    std::string Message;
};

// Reads `text` ([[hh:]mm:]ss[.mmm]) typed for `point`, against the other point chosen (`start`, `end`;
// an end of 0 or less is not chosen yet and stands for the end of the file) and the source's `duration`
// (0 or less: unknown, no upper bound). A start lies before the end of the file and before the end; an
// end lies after the start and within the file.
TypedTrimTime ReadTypedTrimTime(std::string_view text, TrimPoint point, std::int64_t start, std::int64_t end,
                                std::int64_t duration);

} // namespace varno
