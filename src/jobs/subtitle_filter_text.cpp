#include "jobs/subtitle_filter_text.h"

#include <algorithm>
#include <string_view>

namespace varno {

namespace {

// A backslash before each character that the parser at hand treats specially (and before itself and the
// quote, which every level of the libraries' parsers knows).
std::string Escaped(std::string_view text, std::string_view special)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '\'' || special.find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// An option's value within the filter's options, which ':' separates.
std::string OptionValue(std::string_view value)
{
    return Escaped(value, ":=");
}

} // namespace

std::string SubtitleFilterText(const std::string& file, int stream, const std::string& charset,
                               const SubtitleStyle& style)
{
    // The style overrides are a list separated by commas; a font name cannot carry one.
    std::string font = style.FontName;
    std::erase(font, ',');
    const std::string overrides = "FontName=" + font + ",FontSize=" + std::to_string(style.FontSize) +
                                  ",Outline=" + std::to_string(style.Outline);
    std::string options = "filename=" + OptionValue(file);
    if (stream >= 0)
        options += ":stream_index=" + std::to_string(stream);
    if (!charset.empty())
        options += ":charenc=" + OptionValue(charset);
    options += ":force_style=" + OptionValue(overrides);
    // The graph's own parser comes first and ends a filter's options at these.
    return "subtitles=" + Escaped(options, "[],;");
}

} // namespace varno
