/*
 * Builds the subtitles filter's text for burning text subtitles, escaping its values once for the
 * filter's options and once for the chain. When the subtitles' times differ from the pictures',
 * the filter sits between two setpts steps.
 */
#include "jobs/subtitle_filter.h"

#include <cstdio>
#include <cstdlib>

namespace varno {

namespace {

std::string Escaped(std::string_view text, std::string_view special)
{
    std::string result;
    for (char c : text) {
        if (special.find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

std::string Seconds(std::int64_t micro)
{
    char text[40];
    const long long magnitude = std::llabs(micro);
    // Sign and magnitude are printed apart so the remainder stays positive: -1500000 µs gives
    // "-1.500000".
    std::snprintf(text, sizeof text, "%s%lld.%06lld", micro < 0 ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

} // namespace

std::string EscapeFilterValue(std::string_view value)
{
    // The option level runs first: "C:\a" becomes "C\:\\a", then the chain level doubles each
    // backslash, giving "C\\:\\\\a".
    return Escaped(Escaped(value, "\\':"), "\\'[],;");
}

std::string TextSubtitleFilter(const TextSubtitleBurn& burn)
{
    std::string filter = "subtitles=filename=" + EscapeFilterValue(burn.File);
    if (burn.Stream >= 0)
        filter += ":si=" + std::to_string(burn.Stream);
    if (!burn.Charset.empty())
        filter += ":charenc=" + EscapeFilterValue(burn.Charset);
    if (!burn.OwnStyles) {
        const std::string style = "FontName=" + burn.Style.FontName +
                                  ",FontSize=" + std::to_string(burn.Style.FontSize) +
                                  ",Outline=" + std::to_string(burn.Style.Outline);
        filter += ":force_style=" + EscapeFilterValue(style);
    }
    if (burn.TimeShift == 0)
        return filter;
    // The filter picks the cues by the pictures' times; it has no shift of its own.
    const std::string shift = Seconds(burn.TimeShift);
    // The second setpts undoes the first, so the pictures leave the filter with the times they
    // entered with.
    return "setpts=PTS+" + shift + "/TB," + filter + ",setpts=PTS-" + shift + "/TB";
}

} // namespace varno
