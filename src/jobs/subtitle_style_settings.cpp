/*
 * Reads and writes the subtitle style in the [Subtitles] section, replacing an empty font name or
 * an out-of-range size or outline with SubtitleStyle's default, so a read always yields a usable
 * style.
 */
#include "jobs/subtitle_style_settings.h"

#include "base/text_rules.h"

namespace varno {

namespace {
constexpr std::string_view kSection = "Subtitles";
constexpr std::string_view kFontName = "FontName";
constexpr std::string_view kFontSize = "FontSize";
constexpr std::string_view kOutline = "Outline";
} // namespace

SubtitleStyle ReadSubtitleStyle(const IniFile& settings)
{
    const SubtitleStyle defaults;
    SubtitleStyle style;
    // Only reading trims the font name; a name of spaces alone falls back to the default.
    style.FontName = Trim(settings.ReadString(kSection, kFontName, defaults.FontName));
    if (style.FontName.empty())
        style.FontName = defaults.FontName;
    style.FontSize = settings.ReadInteger(kSection, kFontSize, defaults.FontSize);
    if (style.FontSize < kLeastSubtitleFontSize || style.FontSize > kLargestSubtitleFontSize)
        style.FontSize = defaults.FontSize;
    style.Outline = settings.ReadInteger(kSection, kOutline, defaults.Outline);
    if (style.Outline < 0 || style.Outline > kLargestSubtitleOutline)
        style.Outline = defaults.Outline;
    return style;
}

bool WriteSubtitleStyle(const IniFile& settings, const SubtitleStyle& style)
{
    // The && stops at the first write that fails and reports false; the keys after it are not
    // written.
    return settings.WriteString(kSection, kFontName, style.FontName) &&
           settings.WriteInteger(kSection, kFontSize, style.FontSize) &&
           settings.WriteInteger(kSection, kOutline, style.Outline);
}

} // namespace varno
