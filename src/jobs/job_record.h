// The per-job record: everything the user set for one file of the job list (trim, crop, zoom, picture
// effects, watermark). One record belongs to one row of the list and lives exactly as long as it; the
// editing dialogs write it, the run and the frame renderer read it. The initial values are those of a
// freshly added file.
#pragma once

#include "jobs/subtitle_choice.h"
#include "render/frame_edits.h"

#include <cstdint>
#include <string>

namespace varno {

// The least width and height of the picture a crop keeps.
inline constexpr int kLeastCroppedSide = 10;

struct JobRecord
{
    int BatchIndex = 0;          // position among the files chosen together in one open dialog
    std::string SourceFile;      // full path
    std::string DestFile;        // output path; recomputed by the run
    int DurationSec = 0;         // source duration in whole seconds
    std::int64_t Duration = 0;   // µs; 0 = unknown
    std::int64_t TrimStart = 0;  // µs
    std::int64_t TrimLength = 0; // µs; 0 = to the end
    std::string Zoom = "lbox";   // "full", "lbox", "pan" or "center"

    FrameEdits Edits; // what the renderer draws, and the crop margins the conversion cuts
    SubtitleChoice Subtitles;

    // The crop margins in the crop dialog's own scale.
    int CropTopView = 0;
    int CropLeftView = 0;
    int CropBottomView = 0;
    int CropRightView = 0;

    // The effect dialog's slider positions for the text and the image.
    int TextHorzPos = 0;
    int TextVertPos = 0;
    int ImageHorzPos = 0;
    int ImageVertPos = 0;
};

} // namespace varno
