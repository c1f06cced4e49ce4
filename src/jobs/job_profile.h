// What a run converts to: the chosen profile's container and extension from the format-parameter file,
// and the user's stored choices for it from the settings file, read once per run. A choice that is not
// stored stays empty here, because the option builder's defaults differ between audio-only and video jobs.
// A profile for which nothing at all is stored starts from its default choices instead, so that it
// converts as its parameter lists show it and not as a bare audio job.
#pragma once

#include "profiles/ini_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace varno {

struct StoredChoices
{
    std::optional<std::string> VideoSize;    // "paraVideoSize"
    std::optional<std::string> VideoBitRate; // "paraVideoBitRate", kbit/s
    std::optional<std::string> FrameRate;    // "paraFrameRate"
    std::optional<std::string> VideoEncoder; // "paraVideoEncoder"
    std::optional<std::string> SampleRate;   // "paraSampleRate"
    std::optional<std::string> AudioBitRate; // "paraAudioBitRate", kbit/s
    std::optional<std::string> Channel;      // "paraChannel"
    std::optional<std::string> Volume;       // "paraVolume", 256 = unchanged
    std::optional<std::string> AudioEncoder; // "paraAudioEncoder"
    std::optional<std::string> Zoom;         // "paraZoom"
    std::optional<std::string> TargetSize;   // "paraTargetSize", megabytes; empty: none

    bool operator==(const StoredChoices&) const = default;
};

struct JobProfile
{
    int Code = 1;
    std::string Format = "null";   // the "Format" tag as written
    std::string FileExt = "mp4";   // without the dot
    bool HasSection = false;       // the format-parameter file describes this code
    bool HasStoredChoices = false; // the settings file holds choices for this code
    StoredChoices Choices;

    // "." + FileExt.
    std::string Extension() const { return "." + FileExt; }
    // The zoom mode every job of the run takes: the stored one, "lbox" when none is stored.
    std::string Zoom() const { return Choices.Zoom.value_or("lbox"); }
    // The profile writes sound alone: it names no picture encoder.
    bool SoundOnly() const;
};

// The profile code of the settings ("FormatCode"; 1 when absent or not an integer).
int StoredFormatCode(const IniFile& settings);

JobProfile ReadJobProfile(const IniFile& settings, const IniFile& formatFile, int code);

} // namespace varno
