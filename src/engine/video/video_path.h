// The encoding core of one video output stream: frame-rate sync by dropping and duplicating
// pictures, cropping and scaling to the encoder's size and pixel format (with frame-size changes),
// encoding, writing, and the pass-1 statistics.
#pragma once

#include "engine/transcode/transcode_types.h"
#include "engine/video/psnr.h"
#include "engine/video/video_stats_file.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVStream;

namespace varno {

struct VideoPathSettings
{
    int SyncMethod = -1;                   // "vsync": -1 automatic, 0 pass-through, 1 constant, 2 variable
    bool FormatAllowsVariableRate = false; // the output format's variable-frame-rate flag
    int MaxFrames = 0x7FFFFFFF;            // "vframes"
    int CropTop = 0, CropBottom = 0, CropLeft = 0, CropRight = 0;
    int ScalerFlags = 4; // bicubic
    bool SameQuality = false;
    int TopFieldFirst = -1;
    int MeThreshold = 0;
    bool RawPictureFormat = false; // the output format takes raw pictures as packets
    bool ExitOnError = false;
    int Verbose = 1;
    int InputFileIndex = 0; // for the frame-size-change message
    int InputStreamIndex = 0;
    std::FILE* PassOneLog = nullptr;     // the encoder's statistics are appended here in pass 1
    VideoStatsFile* StatsFile = nullptr; // gets a line for every coded picture
    // The pictures come out of a filter chain, whose sample aspect ratio the encoder takes over.
    bool PictureAspectOverrides = false;
};

class VideoPath
{
public:
    // `encoder` is opened with its size and pixel format; the source pictures arrive with
    // `inputWidth` x `inputHeight` in `inputPixelFormat` (before cropping). Pictures that arrive at the
    // encoder's size and format, without bands, pass unscaled; a later change of their size is refused.
    // A shape the source did not tell (size 0, no pixel format) is taken from the first picture.
    VideoPath(AVCodecContext* encoder, AVStream* stream, int inputWidth, int inputHeight,
              int inputPixelFormat, const VideoPathSettings& settings, EngineLog log, PacketWriter write,
              TranscodeTotals& totals);
    ~VideoPath();
    VideoPath(const VideoPath&) = delete;
    VideoPath& operator=(const VideoPath&) = delete;

    // One decoded picture. `syncTime` is the source entry's current time minus the start time, in
    // seconds; `inputQuality` the decoder's picture quality. Duplicates stop early once `stop` is set.
    // Throws FFmpegException with the path's messages.
    void EncodePicture(const AVFrame& picture, double syncTime, float inputQuality,
                       const std::atomic<bool>& stop);

    // The source's pictures end at `endTime` (seconds, as `syncTime`): the last picture kept is repeated
    // as the sync method repeats pictures in the middle of the stream, so the output lasts as long.
    // Nothing is repeated once `stop` is set.
    void EndPictures(double endTime, const std::atomic<bool>& stop);

    // End of stream: drains the encoder.
    void Flush();

    int FramesWritten() const;
    // Where the pictures handed to the encoder end, in seconds.
    double EndTime() const;
    // The quality of the last encoded picture (lambda units; the report divides by 118).
    float LastQuality() const;
    // The squared errors the encoder measured (with its PSNR flag) on the last coded picture and on all.
    const PlaneErrors& LastPictureErrors() const;
    const PlaneErrors& AllPictureErrors() const;

    // Called with each picture after it went to the encoder, for the preview (set by the component).
    std::function<void(const AVFrame& picture)> onPreview;

private:
    // Hands `copies` copies of the picture to the encoder, cropped and scaled.
    void EncodeCopies(const AVFrame& picture, int copies, float inputQuality, const std::atomic<bool>& stop);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace varno
