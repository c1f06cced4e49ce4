/*
 * Turns option argument text into typed values. Numbers go through the shared text rules, times
 * through libavutil's av_parse_time in microseconds, four-character codes into a packed 32-bit
 * tag, and C-notation numbers are read one at a time from a moving cursor. Time failures throw
 * FFmpegException naming the option.
 */
#include "engine/options/option_arguments.h"

#include "base/text_rules.h"
#include "engine/transcode/ffmpeg_exception.h"

#include <cstdlib>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace varno {

namespace {
std::int64_t TimeArgument(const std::string& name, const std::string& value, bool duration)
{
    std::int64_t microseconds = 0;
    // A nonzero third argument selects duration syntax rather than date syntax; a negative result
    // means the text did not parse.
    if (av_parse_time(&microseconds, value.c_str(), duration ? 1 : 0) < 0) {
        throw FFmpegException(std::string("Invalid ") + (duration ? "duration" : "date") +
                              " specification for " + name + ": " + value);
    }
    return microseconds;
}
} // namespace

bool BoolArgument(const std::string& value)
{
    // Any other text is true: "", "00" and "false" all give true.
    return value != "0";
}

int IntArgument(const std::string& value)
{
    return StrToInt(value);
}

std::int64_t Int64Argument(const std::string& value)
{
    return StrToInt64(value);
}

double FloatArgument(const std::string& value)
{
    return StrToFloat(value);
}

std::int64_t DurationArgument(const std::string& name, const std::string& value)
{
    return TimeArgument(name, value, true);
}

std::int64_t DateArgument(const std::string& name, const std::string& value)
{
    return TimeArgument(name, value, false);
}

std::uint32_t TagArgument(const std::string& value, const char* kind)
{
    if (value.size() != 4)
        throw FFmpegException(std::string(kind) + " tag parameter must be 4 chars");
    std::uint32_t tag = 0;
    // The loop runs from the last character down, so value[0] lands in the lowest byte: "abcd"
    // gives 'a' | 'b'<<8 | 'c'<<16 | 'd'<<24.
    for (int index = 3; index >= 0; --index)
        tag = (tag << 8) | static_cast<unsigned char>(value[static_cast<std::size_t>(index)]);
    return tag;
}

long ReadCNumber(const std::string& text, std::size_t& position)
{
    // At or past the end, the result is 0 and the position does not move, so trailing numbers that
    // are absent read as 0.
    if (position >= text.size())
        return 0;
    const char* start = text.c_str() + position;
    char* end = nullptr;
    // Base 0 lets strtol follow C notation: "0x10" is 16 and "010" is 8. Text without digits
    // leaves end at start, so ":5" reads 0 and only skips the ':'.
    const long number = std::strtol(start, &end, 0);
    position += static_cast<std::size_t>(end - start);
    if (position < text.size())
        ++position;
    return number;
}

} // namespace varno
