// The command-line converter's conversion verb: each file converted with one profile and the stored
// choices of the settings file, through the same option builder and conversion component as the window.
#pragma once

#include "app/layer_arguments.h"
#include "profiles/edition.h"
#include "render/frame_edits.h"
#include "render/layer_position.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace varno {

// The blurred areas, picture effects and watermarks drawn on the pictures of every file, as the effect
// dialog sets them for one job. The layers' corners and the areas are given in percent of each file's
// picture; their pixels are worked out per file.
struct LayerRequest
{
    PictureEffects Effects;
    TextLayer Text;
    PercentPosition TextPosition;
    ImageLayer Image;
    PercentPosition ImagePosition;
    std::vector<BlurRequest> Blurs;
};

// The subtitles of every file: none, those found beside each file by its name, one of its own subtitle
// streams, or one file for all.
struct SubtitleRequest
{
    enum class Kind
    {
        None,
        Beside,
        Stream,
        File
    };
    Kind From = Kind::None;
    int Stream = 0;
    std::string File;
    std::string Charset; // empty: detect
    bool Keep = false;   // keep them as a subtitle stream where the output can hold one
};

struct ConvertRequest
{
    std::vector<std::string> Files;
    std::optional<int> ProfileCode;       // else the stored "FormatCode"
    std::optional<std::string> OutputDir; // else the stored "OutPutDir"
    // Choices for this run only, over the stored ones; nothing is written to the settings file.
    std::optional<std::string> VideoSize;
    std::optional<std::string> VideoBitRate;
    std::optional<std::string> Quality; // "--quality": a word of the profile's quality entries or a level
    std::optional<std::string> AudioBitRate;
    std::optional<std::string> Zoom;
    std::optional<std::string> TargetSize; // as given: "25M", "700k", "1.5G", megabytes
    // The part of every file to convert and the margins cut from its picture, as the trim and crop dialogs
    // set them for one job.
    std::int64_t TrimStart = 0;  // µs
    std::int64_t TrimLength = 0; // µs; 0 = to the end
    CropMargins Crop;            // source pixels
    LayerRequest Layers;
    SubtitleRequest Subtitles;
    // Files converting at once.
    int Jobs = 1;
};

struct ConsoleOptions
{
    // Draw each file's progress as a bar redrawn in place as the conversion goes (a terminal); otherwise
    // only its final state is printed.
    bool LiveProgress = false;
    // The terminal's width in characters, asked at each redraw (it may be resized); empty: 80.
    std::function<int()> Columns;
    // One JSON object per line instead of the text (--json).
    bool Json = false;
};

// Exit status of a run that Ctrl-C (or SIGTERM) stopped.
inline constexpr int kExitInterrupted = 130;

// Converts the files; returns 0 when every file converted, 1 when any did not, 2 without converting any
// when the trim start is not before the end of a file or the crop leaves less than 10 pixels of a file's
// picture either way, 130 when the run was stopped by a signal.
int ConvertFiles(const ConvertRequest& request, Edition edition, const std::string& executableFolder,
                 std::ostream& out, std::ostream& err, const ConsoleOptions& console);

} // namespace varno
