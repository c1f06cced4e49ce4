/*
 * Gathers what job setup needs to know of a loaded source: whether it has sound, plus its start
 * time, duration and subtitle streams from the container, and the size and bit rate of its video
 * when it has any.
 */
#include "jobs/source_video.h"

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
}

namespace varno {

SourceVideo ReadSourceVideo(ContainerProbe& probe)
{
    SourceVideo source;
    source.HasAudio = probe.AudioStreamCount() > 0;
    if (const AVFormatContext* context = probe.FormatContext()) {
        // An unknown start time or duration leaves the SourceVideo default in place; a zero or
        // negative duration also counts as unknown.
        if (context->start_time != AV_NOPTS_VALUE)
            source.StartTime = context->start_time;
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
            source.Duration = context->duration;
        for (unsigned index = 0; index < context->nb_streams; ++index) {
            const AVCodecParameters* codec = context->streams[index]->codecpar;
            if (codec->codec_type != AVMEDIA_TYPE_SUBTITLE)
                continue;
            const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
            // Each subtitle stream keeps its container index and counts as text when its codec
            // descriptor marks it so; a codec id without a descriptor gets the name "unknown".
            source.Subtitles.push_back({static_cast<int>(index),
                                        descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB),
                                        descriptor ? descriptor->name : "unknown"});
        }
    }
    // A source without video returns here with HasVideo false, keeping what was found of its sound
    // and subtitles.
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
