#include "jobs/source_video.h"

namespace varno {

SourceVideo ReadSourceVideo(ContainerProbe& probe)
{
    SourceVideo source;
    source.HasAudio = probe.AudioStreamCount() > 0;
    if (probe.VideoStreamCount() <= 0)
        return source;
    const VideoStreamInfo info = probe.GetVideoStreamInfo(-1);
    source.HasVideo = true;
    source.Width = info.Width;
    source.Height = info.Height;
    source.BitRate = info.BitRate;
    return source;
}

} // namespace varno
