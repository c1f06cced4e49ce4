/*
 * Parses subtitle text into cue start and end times in microseconds, each tagged with the line its
 * times stand on. ReadCues splits the text into lines whose index plus one is the file's line
 * number. It hands SubRip and WebVTT to one block reader and ASS/SSA to an event reader. Both
 * readers stop at the first fault and return it with the cues read so far. ParseTime turns each
 * time into microseconds, and CheckCueTimes later checks the finished list against the video's
 * length, printing times through TimeText.
 */
#include "subtitles/subtitle_cues.h"

#include "base/text_rules.h"

#include <cinttypes>
#include <cstdio>

namespace varno {

namespace {

constexpr const char* kCutOff = "the file ends in the middle of a cue";

// Trim() gives a copy; the readers here keep views into the text.
std::string_view TrimView(std::string_view text)
{
    // Only blanks within a line count; line breaks are already gone after SplitLines.
    const std::size_t first = text.find_first_not_of(" \t\f\v");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\f\v");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Running on to i == size pushes the last line even when the text has no final line break.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // A CR LF pair is one break, and a lone CR or LF is one too. So "a\r\nb\n" gives "a",
            // "b" and an empty last line.
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Trailing blank lines are dropped, so the last line left, if any, has text. That is what lets
    // the readers treat "no line after this one" as the file ending mid-cue.
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();
    return lines;
}

bool IsBlank(std::string_view line)
{
    return Trim(line).empty();
}

// Reads a run of digits at `pos`; at least `least`, at most `most` of them.
std::optional<std::int64_t> Digits(std::string_view text, std::size_t& pos, std::size_t least,
                                   std::size_t most)
{
    std::int64_t value = 0;
    std::size_t count = 0;
    // Stops after `most` digits even if more follow, leaving them for the caller to reject.
    while (pos < text.size() && count < most && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < least)
        return std::nullopt;
    return value;
}

// [H:]MM:SS followed by one of `fractionMarks` and 1 to 3 digits of a second; hours are required unless
// `hoursOptional`. The whole of `text` must be the time.
std::optional<std::int64_t> ParseTime(std::string_view text, std::string_view fractionMarks,
                                      bool hoursOptional)
{
    text = TrimView(text);
    // Two colons mean hours are present. One colon is allowed only when hours are optional, as in
    // WebVTT's MM:SS.ttt.
    std::size_t colons = 0;
    for (char c : text)
        colons += c == ':' ? 1 : 0;
    if (colons != 2 && !(hoursOptional && colons == 1))
        return std::nullopt;
    std::size_t pos = 0;
    std::int64_t hours = 0;
    if (colons == 2) {
        // Hours may have up to four digits and have no upper limit, unlike minutes and seconds.
        const auto h = Digits(text, pos, 1, 4);
        if (!h || pos >= text.size() || text[pos++] != ':')
            return std::nullopt;
        hours = *h;
    }
    const auto minutes = Digits(text, pos, 1, 2);
    if (!minutes || pos >= text.size() || text[pos++] != ':')
        return std::nullopt;
    const auto seconds = Digits(text, pos, 1, 2);
    if (!seconds || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    std::int64_t micro = 0;
    if (pos < text.size()) {
        if (fractionMarks.find(text[pos++]) == std::string_view::npos)
            return std::nullopt;
        const std::size_t first = pos;
        const auto fraction = Digits(text, pos, 1, 3);
        if (!fraction)
            return std::nullopt;
        micro = *fraction;
        // Scales the fraction to microseconds by its digit count: "5" becomes 500000, "25" becomes
        // 250000 and "500" becomes 500000.
        for (std::size_t n = pos - first; n < 6; ++n)
            micro *= 10;
    }
    // A fourth fraction digit or any trailing text is left unread and fails here.
    if (pos != text.size())
        return std::nullopt;
    // "01:02:03,5" gives (1 * 60 + 2) * 60 + 3 = 3723 s, plus 500000, so 3723500000 µs.
    return ((hours * 60 + *minutes) * 60 + *seconds) * 1000000 + micro;
}

struct TimeLine
{
    std::int64_t Start = 0;
    std::int64_t End = 0;
};

// "start --> end", optionally followed by settings (positions in SubRip, cue settings in WebVTT).
std::optional<TimeLine> ParseTimeLine(std::string_view line, std::string_view fractionMarks,
                                      bool hoursOptional)
{
    const std::size_t arrow = line.find("-->");
    if (arrow == std::string_view::npos)
        return std::nullopt;
    // Only the first word after the arrow is the end time, and cue settings after a blank are
    // ignored. With no blank, substr takes the whole rest.
    std::string_view rest = TrimView(line.substr(arrow + 3));
    const std::size_t blank = rest.find_first_of(" \t");
    const auto start = ParseTime(line.substr(0, arrow), fractionMarks, hoursOptional);
    const auto end = ParseTime(rest.substr(0, blank), fractionMarks, hoursOptional);
    if (!start || !end)
        return std::nullopt;
    return TimeLine{*start, *end};
}

// SubRip and WebVTT share their shape: blocks parted by blank lines, each cue an optional number or name,
// its time line, then its text.
SubtitleCues ReadBlocks(const std::vector<std::string_view>& lines, std::size_t first, bool webVtt)
{
    SubtitleCues result;
    // SubRip takes a comma or a dot before the fraction and needs hours; WebVTT takes only a dot
    // and lets hours go.
    const std::string_view marks = webVtt ? "." : ",.";
    const char* expected = webVtt ? "expected cue times like 00:00:01.000 --> 00:00:02.500"
                                  : "expected cue times like 00:00:01,000 --> 00:00:02,500";
    std::size_t i = first;
    while (i < lines.size()) {
        if (IsBlank(lines[i])) {
            ++i;
            continue;
        }
        // WebVTT comment, style and region blocks carry no cue and are skipped up to the next
        // blank line.
        if (webVtt && (lines[i].substr(0, 4) == "NOTE" || lines[i].substr(0, 5) == "STYLE" ||
                       lines[i].substr(0, 6) == "REGION")) {
            while (i < lines.size() && !IsBlank(lines[i]))
                ++i;
            continue;
        }
        std::size_t timeLine = i;
        // A first line without an arrow is taken as the cue's number or name, so the times must be
        // on the next line. A block of plain text lines therefore fails as a bad time line.
        if (lines[i].find("-->") == std::string_view::npos)
            ++timeLine; // the cue's number or name
        // Trailing blanks are gone, so no line after the time line means the cue's text was cut
        // off.
        const bool last = timeLine + 1 >= lines.size();
        // A number or name on the last line is a cue cut off before its times; the fault names
        // that line.
        if (timeLine >= lines.size() || (IsBlank(lines[timeLine]) && timeLine + 1 >= lines.size())) {
            result.Fault = CueFault{static_cast<int>(i) + 1, kCutOff};
            return result;
        }
        const auto times = ParseTimeLine(lines[timeLine], marks, webVtt);
        if (!times) {
            // A bad time line that is also the last line reads as a cut-off cue rather than as a
            // format error.
            result.Fault = CueFault{static_cast<int>(timeLine) + 1, last ? kCutOff : expected};
            return result;
        }
        if (last) {
            // The times of a cue whose text never came.
            result.Fault = CueFault{static_cast<int>(timeLine) + 1, kCutOff};
            return result;
        }
        // The cue's line is its time line, counted from 1.
        result.Cues.push_back({static_cast<int>(timeLine) + 1, times->Start, times->End});
        i = timeLine + 1;
        // The cue's text runs to the next blank line and is not kept.
        while (i < lines.size() && !IsBlank(lines[i]))
            ++i;
    }
    return result;
}

std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> fields;
    // Splits at the first count - 1 commas only, so the last field keeps its commas, as ASS
    // dialogue text may contain them. With fewer commas, fewer fields come back, which the caller
    // treats as a fault.
    while (fields.size() + 1 < count) {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            break;
        fields.push_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    fields.push_back(text);
    return fields;
}

bool StartsWithText(std::string_view line, std::string_view head)
{
    return line.size() >= head.size() && SameText(line.substr(0, head.size()), head);
}

SubtitleCues ReadAssEvents(const std::vector<std::string_view>& lines)
{
    SubtitleCues result;
    bool inEvents = false;
    // The usual field order, for files whose events come without their "Format:" line.
    std::vector<std::string> format = {"Layer",   "Start",   "End",     "Style",  "Name",
                                       "MarginL", "MarginR", "MarginV", "Effect", "Text"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = TrimView(lines[i]);
        // Any section header ends or starts the events; only [Events], in any letter case, turns
        // reading on.
        if (!line.empty() && line.front() == '[') {
            inEvents = SameText(line, "[Events]");
            continue;
        }
        if (!inEvents)
            continue;
        if (StartsWithText(line, "Format:")) {
            // A Format line replaces the default order, so Start and End are found wherever it
            // puts them.
            format.clear();
            for (const std::string& name : SplitList(line.substr(7)))
                format.push_back(Trim(name));
            continue;
        }
        // Comment lines and other event kinds are skipped.
        if (!StartsWithText(line, "Dialogue:"))
            continue;
        const auto fields = SplitFields(line.substr(9), format.size());
        const bool last = i + 1 == lines.size();
        if (fields.size() < format.size()) {
            // Too few fields on the last line means the file was cut off mid-cue.
            result.Fault = CueFault{static_cast<int>(i) + 1, last ? kCutOff : "the cue has too few fields"};
            return result;
        }
        std::optional<std::int64_t> times[2];
        const char* names[2] = {"Start", "End"};
        for (int which = 0; which < 2; ++which) {
            for (std::size_t f = 0; f < format.size(); ++f) {
                // Fields are found by name in any case. Times need hours and a dot, so
                // "0:00:01.00" gives 1000000 µs. A format without Start or End leaves that time
                // empty, which fails below.
                if (SameText(format[f], names[which]))
                    times[which] = ParseTime(fields[f], ".", false);
            }
        }
        if (!times[0] || !times[1]) {
            result.Fault = CueFault{static_cast<int>(i) + 1, "expected cue times like 0:00:01.00"};
            return result;
        }
        result.Cues.push_back({static_cast<int>(i) + 1, *times[0], *times[1]});
    }
    return result;
}

std::string TimeText(std::int64_t micro)
{
    // Truncates to milliseconds and does not wrap hours at 24: 3723500000 µs prints as
    // 01:02:03.500.
    const std::int64_t millis = micro / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, millis / 3600000,
                  millis / 60000 % 60, millis / 1000 % 60, millis % 1000);
    return text;
}

} // namespace

std::optional<SubtitleFormat> SubtitleFormatOfFile(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // Only the text after the last dot counts, so "film.en.srt" is SubRip and a name with no dot
    // has no format.
    const std::string extension = LowerCase(fileName.substr(dot + 1));
    if (extension == "srt")
        return SubtitleFormat::SubRip;
    if (extension == "vtt")
        return SubtitleFormat::WebVtt;
    if (extension == "ass" || extension == "ssa")
        return SubtitleFormat::Ass;
    return std::nullopt;
}

SubtitleCues ReadCues(std::string_view text, SubtitleFormat format)
{
    const std::vector<std::string_view> lines = SplitLines(text);
    switch (format) {
    case SubtitleFormat::SubRip:
        return ReadBlocks(lines, 0, false);
    case SubtitleFormat::WebVtt:
        // The header is compared byte for byte, so it must be upper case and on the first line.
        // ReadBlocks then starts at the second line.
        if (lines.empty() || lines.front().substr(0, 6) != "WEBVTT") {
            SubtitleCues result;
            result.Fault = CueFault{1, "a WebVTT file begins with the line WEBVTT"};
            return result;
        }
        return ReadBlocks(lines, 1, true);
    case SubtitleFormat::Ass:
        return ReadAssEvents(lines);
    }
    // Reached only for a value outside the enumeration, and gives no cues and no fault.
    return {};
}

std::optional<CueFault> CheckCueTimes(const std::vector<SubtitleCue>& cues, std::int64_t videoEnd)
{
    for (const SubtitleCue& cue : cues) {
        // A cue may end exactly when it starts.
        if (cue.End < cue.Start)
            return CueFault{cue.Line, "the cue ends before it starts"};
        // A start equal to videoEnd already counts as after the end. A videoEnd of 0 or less skips
        // this check.
        if (videoEnd > 0 && cue.Start >= videoEnd) {
            return CueFault{cue.Line, "the cue starts at " + TimeText(cue.Start) +
                                          ", after the end of the video (" + TimeText(videoEnd) + ")"};
        }
    }
    return std::nullopt;
}

} // namespace varno
