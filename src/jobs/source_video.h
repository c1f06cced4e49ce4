// What the option builder needs to know of a job's source picture, as the probe of that source reports it.
#pragma once

#include "probe/container_probe.h"

namespace varno {

struct SourceVideo
{
    bool HasVideo = false;
    int Width = -1; // -1 when unknown
    int Height = -1;
    int BitRate = -1; // bit/s of the video stream, -1 when unknown
    bool HasAudio = false;
};

// The first video stream of the file `probe` has loaded; no video when there is none. Also whether the
// file has sound.
SourceVideo ReadSourceVideo(ContainerProbe& probe);

} // namespace varno
