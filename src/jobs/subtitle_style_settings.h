// The burned-in subtitles' look in the settings file, section [Subtitles]: read by every run, written by
// the preferences.
#pragma once

#include "jobs/subtitle_choice.h"
#include "profiles/ini_file.h"

namespace varno {

// Missing or unusable values (an empty font name, a size or outline out of range) read as the defaults.
SubtitleStyle ReadSubtitleStyle(const IniFile& settings);
bool WriteSubtitleStyle(const IniFile& settings, const SubtitleStyle& style);

// The sizes a style may take, in the units of SubtitleStyle.
inline constexpr int kLeastSubtitleFontSize = 4;
inline constexpr int kLargestSubtitleFontSize = 200;
inline constexpr int kLargestSubtitleOutline = 20;

} // namespace varno
