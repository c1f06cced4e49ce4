// The figures kept about the pictures one video encoder coded: their squared errors for the report's
// PSNR and a line per picture in the statistics file.
#pragma once

#include "engine/video/coded_picture.h"
#include "engine/video/psnr.h"
#include "engine/video/video_stats_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno {

class CodedPictureFigures
{
public:
    // `statsFile` may be nullptr; it stays owned by the caller.
    CodedPictureFigures(const AVCodecContext& encoder, VideoStatsFile* statsFile);

    // One coded picture of `bytes` with its `quality` (lambda units); `videoBytes` counts all video
    // bytes so far with this picture's. Throws FFmpegException when the statistics file cannot open.
    void Add(const CodedPictureInfo& coded, float quality, int bytes, bool keyFrame, std::int64_t videoBytes);

    const PlaneErrors& LastPicture() const { return last_; }
    const PlaneErrors& AllPictures() const { return all_; }

private:
    const AVCodecContext& encoder_;
    VideoStatsFile* statsFile_;
    std::array<double, 3> samples_;
    int pictures_ = 0;
    PlaneErrors last_;
    PlaneErrors all_;
};

} // namespace varno
