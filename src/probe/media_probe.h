// The probe with the state for reading decoded pictures of one default stream: the first video stream,
// else the first audio stream.
#pragma once

#include "media/av_handles.h"
#include "media/bitmap_converter.h"
#include "probe/container_probe.h"

namespace varno {

class MediaProbe : public ContainerProbe
{
public:
    MediaProbe();
    ~MediaProbe() override;

    void RefreshInfo() override;
    void CloseFile() override;

    int DefaultStreamIndex() const { return defaultStreamIndex_; }
    // The default stream's start time in its own time base; without such a stream the container's start
    // time in microseconds; 0 when unknown.
    std::int64_t DefaultStartTime() const { return defaultStartTime_; }

private:
    CodecContextPtr decoder_;
    BitmapConverter converter_;
    int defaultStreamIndex_ = -1;
    std::int64_t defaultStartTime_ = 0;
};

} // namespace varno
