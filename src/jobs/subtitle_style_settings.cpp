#include "jobs/subtitle_style_settings.h"

#include <algorithm>

namespace varno {

namespace {
constexpr const char* kSection = "Subtitles";
constexpr const char* kFontName = "FontName";
constexpr const char* kFontSize = "FontSize";
constexpr const char* kOutline = "Outline";
} // namespace

SubtitleStyle ReadSubtitleStyle(const IniFile& settings)
{
    const SubtitleStyle defaults;
    SubtitleStyle style;
    style.FontName = settings.ReadString(kSection, kFontName, defaults.FontName);
    if (style.FontName.empty())
        style.FontName = defaults.FontName;
    const int size = settings.ReadInteger(kSection, kFontSize, defaults.FontSize);
    style.FontSize =
        size >= kLeastSubtitleFontSize && size <= kMostSubtitleFontSize ? size : defaults.FontSize;
    const int outline = settings.ReadInteger(kSection, kOutline, defaults.Outline);
    style.Outline = outline >= 0 && outline <= kMostSubtitleOutline ? outline : defaults.Outline;
    return style;
}

bool WriteSubtitleStyle(IniDocument& document, const SubtitleStyle& style)
{
    bool ok = document.SetValue(kSection, kFontName, style.FontName);
    ok = document.SetValue(kSection, kFontSize, std::to_string(style.FontSize)) && ok;
    return document.SetValue(kSection, kOutline, std::to_string(style.Outline)) && ok;
}

} // namespace varno
