// A bitmap subtitle stream (DVD, Blu-ray, DVB) read from the source by a reader of its own, a little
// ahead of the pictures, and drawn onto each picture while its cue lasts. Such subtitles are pictures
// themselves, so the text drawing of the filter chain cannot take them.
#pragma once

#include "media/av_handles.h"

#include <cstdint>
#include <memory>
#include <string>

struct AVSubtitle;

namespace varno {

class PictureSubtitles
{
public:
    // Opens stream `streamIndex` (among all of the file's streams) of `fileName`. Throws FFmpegException
    // when the file or the stream's decoder cannot be opened.
    PictureSubtitles(const std::string& fileName, int streamIndex);
    ~PictureSubtitles();
    PictureSubtitles(const PictureSubtitles&) = delete;
    PictureSubtitles& operator=(const PictureSubtitles&) = delete;

    // Draws the cue shown at `time` (µs, in the file's own times) onto `picture`, which must be writable.
    // Pictures come in time order. A damaged subtitle packet is passed over.
    void Draw(AVFrame& picture, std::int64_t time);

private:
    struct Cue;
    std::unique_ptr<Cue> ReadCue();

    InputContextPtr file_;
    CodecContextPtr decoder_;
    PacketPtr packet_;
    int stream_ = -1;
    bool ended_ = false;
    std::unique_ptr<Cue> shown_;
    std::unique_ptr<Cue> next_;
};

} // namespace varno
