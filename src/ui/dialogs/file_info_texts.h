// What the file information window shows for a source, worked out from the probe without widgets.
#pragma once

#include "probe/media_probe.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

namespace varno::ui {

struct FileInfoTexts
{
    std::string SourceName; // shortened
    std::string Duration;
    std::string Format;
    std::string Resolution;
    std::string BitRate;
    std::string FrameRate;
    std::string TotalFrame;
    std::string AudioFormat;
    std::string AudioBitRate;
    std::string SampleRate;
    std::string Channel;
    // The probe's whole report as the command-line converter prints it, or why the file did not open.
    std::string Report;
};

// Frames per second as a decimal number of at most three decimals ("25", "29.97"); empty when unknown.
std::string FrameRateText(AVRational rate);

// The duration times the frame rate, rounded; empty when either is unknown.
std::string TotalFrameText(std::int64_t microseconds, AVRational rate);

// The audio codec as the report names it: the text after the first "Audio: " up to the next ",".
std::string AudioFormatFromReport(const std::string& report);

// Loads `source` into `probe` and reads everything the window shows: the container, the first video
// stream and the first audio stream. A file that does not open gives its name and the probe's reason.
FileInfoTexts ReadFileInfo(MediaProbe& probe, const std::string& source);

} // namespace varno::ui
