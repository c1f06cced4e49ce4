// The burned-in subtitles' style in the settings file: section [Subtitles], keys FontName, FontSize and
// Outline. A missing or unusable value reads as the default.
#pragma once

#include "jobs/subtitle_choice.h"
#include "profiles/ini_document.h"
#include "profiles/ini_file.h"

namespace varno {

inline constexpr int kLeastSubtitleFontSize = 6;
inline constexpr int kMostSubtitleFontSize = 72;
inline constexpr int kMostSubtitleOutline = 10;

SubtitleStyle ReadSubtitleStyle(const IniFile& settings);
// Within an update of the whole file, so that it goes in one write with the other preferences.
bool WriteSubtitleStyle(IniDocument& document, const SubtitleStyle& style);

} // namespace varno
