// The format-parameter file: one section per profile code with the container, the extension and the
// lists the parameter combos offer, and filling the combos from it and the user's stored choices.
#pragma once

#include "profiles/ini_file.h"
#include "profiles/parameter_combos.h"

#include <string>
#include <string_view>

namespace varno::format_keys {

inline constexpr std::string_view kFormat = "Format";
inline constexpr std::string_view kFileExt = "FileExt";
inline constexpr std::string_view kVideoSize = "VideoSize";
inline constexpr std::string_view kVideoBitRate = "VideoBitRate";
inline constexpr std::string_view kFrameRate = "FrameRate";
inline constexpr std::string_view kVideoEncoder = "VideoEncoder";
inline constexpr std::string_view kAudioBitRate = "AudioBitRate";
inline constexpr std::string_view kSampleRate = "SampleRate";
inline constexpr std::string_view kAudioEncoder = "AudioEncoder";
inline constexpr std::string_view kChannel = "Channel";
inline constexpr std::string_view kVolume = "Volume";
inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kFileExtDefault = "mp4";

// Position keys ("i...") and value keys ("para...") of the settings file; the "i..." keys are also the
// default positions in the format-parameter file.
inline constexpr std::string_view kIVideoSize = "iVideoSize";
inline constexpr std::string_view kIVideoBitRate = "iVideoBitRate";
inline constexpr std::string_view kIFrameRate = "iFrameRate";
inline constexpr std::string_view kIVideoEncoder = "iVideoEncoder";
inline constexpr std::string_view kISampleRate = "iSampleRate";
inline constexpr std::string_view kIAudioBitRate = "iAudioBitRate";
inline constexpr std::string_view kIChannel = "iChannel";
inline constexpr std::string_view kIVolume = "iVolume";
inline constexpr std::string_view kIAudioEncoder = "iAudioEncoder";
inline constexpr std::string_view kParaVideoSize = "paraVideoSize";
inline constexpr std::string_view kParaVideoBitRate = "paraVideoBitRate";
inline constexpr std::string_view kParaFrameRate = "paraFrameRate";
inline constexpr std::string_view kParaVideoEncoder = "paraVideoEncoder";
inline constexpr std::string_view kParaSampleRate = "paraSampleRate";
inline constexpr std::string_view kParaAudioBitRate = "paraAudioBitRate";
inline constexpr std::string_view kParaChannel = "paraChannel";
inline constexpr std::string_view kParaVolume = "paraVolume";
inline constexpr std::string_view kParaAudioEncoder = "paraAudioEncoder";
inline constexpr std::string_view kParaZoom = "paraZoom";
// A target file size in megabytes; empty or absent: the video bit rate rules.
inline constexpr std::string_view kParaTargetSize = "paraTargetSize";
inline constexpr std::string_view kDescription = "Description";

// Extra H.264 encoder parameters, in the order they are copied.
inline constexpr std::string_view kParaBitExact = "paraBitExact";
inline constexpr std::string_view kParaMaxBitrate = "paraMaxBitrate";
inline constexpr std::string_view kParaBufferSize = "paraBufferSize";
inline constexpr std::string_view kParaLevel = "paraLevel";
inline constexpr std::string_view kParaQscale = "paraQscale";
inline constexpr std::string_view kParaGop = "paraGop";
inline constexpr std::string_view kParaCoder = "paraCoder";

// The zoom shown when none is stored (the other combos show the profile's default positions).
inline constexpr std::string_view kParaZoomDefault = "full";

} // namespace varno::format_keys

namespace varno {

// The zoom values stored for positions 0, 1 and 2 of the zoom combo ("center" is only ever typed by hand).
inline constexpr std::string_view kZoomValues[] = {"full", "lbox", "pan"};

// What a profile produces: its "Format" tag and its extension without the dot.
struct ProfileOutput
{
    std::string Format;  // "null" when absent
    std::string FileExt; // "mp4" when absent
};
ProfileOutput ReadProfileOutput(const IniFile& formatFile, std::string_view code);

// Refills `combo` from the list `listKey` of `section`: "null" (and, when `emptyMeansNull`, an empty value)
// empties and disables it, anything else is split into its items and enables it.
void FillListCombo(const IniDocument& formatFile, const std::string& section, std::string_view listKey,
                   bool emptyMeansNull, ComboState& combo);

// A position key ("iVideoSize", ...) of `section`; 0 when absent or not an integer.
int ReadPosition(const IniDocument& document, const std::string& section, std::string_view key);

// Fills the ten combos for profile `code` from the format-parameter file and restores the user's
// choices stored in the settings file; a combo without a stored choice shows the profile's default
// position. Writes nothing.
void LoadProfileParameters(const IniFile& formatFile, const IniFile& settings, std::string_view code,
                           ParameterCombos& combos);

} // namespace varno
