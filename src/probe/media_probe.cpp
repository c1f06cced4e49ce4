/*
 * Extends ContainerProbe so that a refresh also picks a default stream and its start time, and a
 * close also releases the decoder and the picture converter. The decoder is reset under the shared
 * codec lock before the base class closes the container.
 */
#include "probe/media_probe.h"

#include "media/codec_lock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

MediaProbe::MediaProbe()
{
    MediaProbe::RefreshInfo();
}

MediaProbe::~MediaProbe()
{
    MediaProbe::CloseFile();
}

void MediaProbe::RefreshInfo()
{
    ContainerProbe::RefreshInfo();
    // Video wins over audio. With neither, the index stays -1 and the container's start time is
    // used.
    defaultStreamIndex_ = VideoStreamIndex() >= 0 ? VideoStreamIndex() : AudioStreamIndex();
    std::int64_t start = AV_NOPTS_VALUE;
    if (const AVFormatContext* context = FormatContext()) {
        start = defaultStreamIndex_ >= 0 ? context->streams[defaultStreamIndex_]->start_time
                                         : context->start_time;
    }
    // An unknown start becomes 0. The value stays in stream ticks or microseconds, depending on
    // which branch supplied it.
    defaultStartTime_ = start == AV_NOPTS_VALUE ? 0 : start;
}

void MediaProbe::CloseFile()
{
    if (decoder_ != nullptr) {
        std::lock_guard lock(CodecLock());
        decoder_.reset();
    }
    ResetConverter(converter_);
    ContainerProbe::CloseFile();
}

} // namespace varno
