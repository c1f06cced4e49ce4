// The per-picture statistics file of the video encoders: one line for every coded picture, opened when
// the first line is written and shared by the task's video outputs.
#pragma once

#include "media/av_handles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/avutil.h>
}

namespace varno {

struct VideoStatsLine
{
    int Frame = 0;     // coded pictures so far, this one included
    float Quality = 0; // lambda units
    bool WithPsnr = false;
    double LumaPsnr = 0;
    int FrameBytes = 0;
    std::int64_t VideoBytes = 0; // all video bytes so far, this picture's included
    AVRational TimeBase{1, 25};  // the encoder's: one picture's time
    char PictureType = '?';
};

// "frame= %5d q= %2.1f " ["PSNR= %6.2f "] "f_size= %6d s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s
// avg_br= %7.1fkbits/s type= %c\n".
std::string VideoStatsText(const VideoStatsLine& line);

class VideoStatsFile
{
public:
    explicit VideoStatsFile(std::string fileName) : fileName_(std::move(fileName)) {}

    // Throws FFmpegException "fopen fail: " + the name when the file cannot be opened.
    void Write(const VideoStatsLine& line);

private:
    std::string fileName_;
    FilePtr file_; // opened at the first line
};

} // namespace varno
