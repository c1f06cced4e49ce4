// What the option builder needs to know of a job's source picture, as the probe of that source reports it.
#pragma once

#include "probe/container_probe.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varno {

// One of the source's subtitle streams.
struct SourceSubtitle
{
    int StreamIndex = 0; // among all the file's streams
    bool Text = false;   // text (SubRip, ASS, WebVTT, mov_text) rather than bitmaps
    std::string Codec;
};

struct SourceVideo
{
    bool HasVideo = false;
    int Width = -1; // -1 when unknown
    int Height = -1;
    int BitRate = -1; // bit/s of the video stream, -1 when unknown
    bool HasAudio = false;
    std::int64_t StartTime = 0; // µs; the file's first time, which its subtitle streams' times include
    std::int64_t Duration = 0;  // µs; 0 when unknown
    std::vector<SourceSubtitle> Subtitles{}; // in the file's order, as the subtitle choice counts them
};

// The first video stream of the file `probe` has loaded; no video when there is none. Also whether the
// file has sound, its times and its subtitle streams.
SourceVideo ReadSourceVideo(ContainerProbe& probe);

} // namespace varno
