/*
 * Drives a PictureFilterGraph for the video chain. The graph is built for the first picture's
 * shape with crop, scale and the chain's filter text. It is built again whenever a pushed picture
 * changes size or pixel format, with the crop bands rescaled to the new size. Push converts µs
 * times into the first source's time base and Pull converts them back. Build and filtering
 * failures throw FFmpegException.
 */
#include "engine/video/video_filter_graph.h"

#include "engine/transcode/ffmpeg_exception.h"
#include "media/error_text.h"
#include "media/text_printf.h"

#include <new>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace varno {

namespace {

const char* const kOpeningFailed = "Error opening filters";

void Check(int result)
{
    if (result < 0)
        throw FFmpegException(FormatErrorText(kOpeningFailed, result));
}

} // namespace

VideoFilterGraph::VideoFilterGraph(const PictureSource& source, const VideoChain& chain)
    : chain_(chain), first_(source), timed_(av_frame_alloc())
{
    if (!timed_)
        throw std::bad_alloc();
    Build(source);
}

void VideoFilterGraph::Build(const PictureSource& source)
{
    const CropBands bands =
        ProportionalBands(chain_.Bands, first_.Width, first_.Height, source.Width, source.Height);
    // The first shape keeps its bands exactly; any other shape gets the proportional, even ones.
    const CropBands& used = SameShape(source, first_) ? chain_.Bands : bands;
    // The chain's scaler flags also reach the scalers the graph inserts by itself.
    Check(graph_.Open(source, chain_.PixelFormat, true, FormatText("flags=0x%X", chain_.ScalerFlags)));
    const int croppedWidth = source.Width - used.Left - used.Right;
    const int croppedHeight = source.Height - used.Top - used.Bottom;
    if (used.Any()) {
        Check(graph_.Append("crop", FormatText("out_w=%d:out_h=%d:x=%d:y=%d", croppedWidth, croppedHeight,
                                               used.Left, used.Top)));
    }
    // 1920x1080 with 140 cropped at top and bottom leaves 1920x800; for a chain size of 1280x536 a
    // scale filter is added, for 1920x800 none.
    if (croppedWidth != chain_.Width || croppedHeight != chain_.Height) {
        Check(graph_.Append(
            "scale", FormatText("w=%d:h=%d:flags=0x%X", chain_.Width, chain_.Height, chain_.ScalerFlags)));
    }
    Check(graph_.Finish(chain_.Text));
    // A graph that configured yet yields no positive size is refused as well.
    if (graph_.Width() <= 0 || graph_.Height() <= 0) {
        graph_.Close();
        throw FFmpegException(std::string(kOpeningFailed) + "!");
    }
}

void VideoFilterGraph::Push(const AVFrame* picture, std::int64_t time)
{
    if (picture == nullptr) {
        // The end is pushed only once; later null pictures change nothing.
        if (!ended_)
            Check(graph_.Push(nullptr));
        ended_ = true;
        return;
    }
    const PictureSource source = SourceOf(*picture, first_);
    if (!SameShape(source, graph_.Source()))
        Build(source);
    // The extra reference lets pts be set without changing the caller's picture.
    if (av_frame_ref(timed_.get(), picture) < 0)
        throw std::bad_alloc();
    // 2,000,000 µs in a time base of 1/25 becomes 50.
    timed_->pts =
        time == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(time, AV_TIME_BASE_Q, first_.TimeBase);
    const int result = graph_.Push(timed_.get());
    av_frame_unref(timed_.get());
    if (result < 0)
        throw FFmpegException(FormatErrorText("Error while filtering", result));
}

bool VideoFilterGraph::Pull(AVFrame& picture, std::int64_t fallbackTime, std::int64_t& time)
{
    const int result = graph_.Pull(picture);
    // Both mean no picture is available now, so the caller gets false without an error.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
        return false;
    if (result < 0)
        throw FFmpegException(FormatErrorText("Error while filtering", result));
    // A picture without a timestamp takes the caller's fallback time.
    time = picture.pts == AV_NOPTS_VALUE ? fallbackTime
                                         : av_rescale_q(picture.pts, graph_.TimeBase(), AV_TIME_BASE_Q);
    return true;
}

} // namespace varno
