// The figures kept about the pictures one video encoder coded: their squared errors for the report's
// PSNR and a line per picture in the statistics file.
#pragma once

#include "engine/coded_picture.h"
#include "engine/psnr.h"
#include "engine/video_stats_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno {

class TCodedPictureFigures
{
public:
    // `statsFile` may be nullptr; it stays owned by the caller.
    TCodedPictureFigures(const AVCodecContext& encoder, TVideoStatsFile* statsFile);

    // One coded picture of `bytes` with its `quality` (lambda units); `videoBytes` counts all video
    // bytes so far with this picture's. Throws FFmpegException when the statistics file cannot open.
    void Add(const TCodedPicture& coded, float quality, int bytes, bool keyFrame, std::int64_t videoBytes);

    const TPlaneErrors& LastPicture() const { return last_; }
    const TPlaneErrors& AllPictures() const { return all_; }

private:
    const AVCodecContext& encoder_;
    TVideoStatsFile* statsFile_;
    std::array<double, 3> samples_;
    int pictures_ = 0;
    TPlaneErrors last_;
    TPlaneErrors all_;
};

} // namespace varno
