/*
 * Formats one statistics line per coded picture and writes it to a file that is created,
 * truncating any old one, at the first line and kept open for the rest.
 */
#include "engine/video/video_stats_file.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/text_printf.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace varno {

std::string VideoStatsText(const VideoStatsLine& line)
{
    std::string text = FormatText("frame= %5d q= %2.1f ", line.Frame, line.Quality / FF_QP2LAMBDA);
    if (line.WithPsnr)
        text += FormatText("PSNR= %6.2f ", line.LumaPsnr);
    const double tick = av_q2d(line.TimeBase);
    // At least 0.01 s, so the average rate at frame 0 never divides by zero.
    const double time = std::max(line.Frame * tick, 0.01);
    const double bytes = static_cast<double>(line.VideoBytes);
    text += FormatText("f_size= %6d ", line.FrameBytes);
    text += FormatText("s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ", bytes / 1024,
                       time, line.FrameBytes * 8 / tick / 1000, bytes * 8 / time / 1000);
    return text + FormatText("type= %c\n", line.PictureType);
}

void VideoStatsFile::Write(const VideoStatsLine& line)
{
    if (file_ == nullptr) {
        file_.reset(std::fopen(fileName_.c_str(), "w"));
        if (file_ == nullptr)
            throw FFmpegException("fopen fail: " + fileName_);
    }
    std::fputs(VideoStatsText(line).c_str(), file_.get());
}

} // namespace varno
