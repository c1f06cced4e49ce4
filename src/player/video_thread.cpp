// The video thread: decodes the video packets, passes the pictures through the filter chain (which
// hands out planar YUV 4:2:0) and queues them for display with their times.
#include "devices/clock.h"
#include "media/error_text.h"
#include "media/text_printf.h"
#include "player/playback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>

namespace varno {

namespace {

// Bicubic, for every scaler the filter chain inserts.
constexpr int kFilterScalerFlags = 4;
// Seconds before an exact seek's target from which every picture is decoded again (the decoder's
// reordering delay lies well within).
constexpr double kDecodeAllBefore = 0.5;
// What a picture may end past the target and still count as before it (timestamp rounding).
constexpr double kTargetTolerance = 0.00001;

double FrameSeconds(AVRational timeBase, AVRational frameRate)
{
    return frameRate.num > 0 ? av_q2d(av_inv_q(frameRate)) : av_q2d(timeBase);
}

} // namespace

std::string Playback::AddedFilters() const
{
    if (addedFiltersFailed_)
        return {};
    const PictureAdditions& additions = settings_.Additions;
    std::string text = additions.VideoFilter;
    const std::string& stream = styledSubtitles_ && !additions.StyledTextStreamFilter.empty()
                                    ? additions.StyledTextStreamFilter
                                    : additions.TextStreamFilter;
    if (textSubtitles_ && !stream.empty())
        text += (text.empty() ? "" : ",") + stream;
    return text;
}

bool Playback::BuildFilters()
{
    filterGraph_.reset(avfilter_graph_alloc());
    picturesInFilters_ = 0;
    filterSource_ = nullptr;
    filterSink_ = nullptr;
    if (!filterGraph_)
        return false;
    filterGraph_->scale_sws_opts = av_strdup(FormatText("flags=%d", kFilterScalerFlags).c_str());
    filterGraph_->nb_threads = 1;
    const AVCodecContext& decoder = *videoDecoder_;
    const AVRational timeBase = videoStream_->time_base;
    const AVRational aspect =
        decoder.sample_aspect_ratio.num > 0 ? decoder.sample_aspect_ratio : AVRational{0, 1};
    const std::string arguments =
        FormatText("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", filterWidth_,
                   filterHeight_, filterFormat_, timeBase.num, timeBase.den, aspect.num, aspect.den);
    if (avfilter_graph_create_filter(&filterSource_, avfilter_get_by_name("buffer"), "src", arguments.c_str(),
                                     nullptr, filterGraph_.get()) < 0 ||
        avfilter_graph_create_filter(&filterSink_, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, filterGraph_.get()) < 0)
        return false;
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(filterSink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        return false;
    const std::string added = AddedFilters();
    if (added.empty()) {
        if (avfilter_link(filterSource_, 0, filterSink_, 0) < 0)
            return false;
        return avfilter_graph_config(filterGraph_.get(), nullptr) >= 0;
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    int result = AVERROR(ENOMEM);
    if (outputs != nullptr && inputs != nullptr) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = filterSource_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = filterSink_;
        result = avfilter_graph_parse_ptr(filterGraph_.get(), added.c_str(), &inputs, &outputs, nullptr);
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (result >= 0)
        result = avfilter_graph_config(filterGraph_.get(), nullptr);
    if (result >= 0)
        return true;
    // A subtitle file that cannot be read must not cost the pictures: they show without the additions.
    host_.Log(LogLevel::Error,
              FormatErrorText("The picture filters \"" + added + "\" could not be built", result));
    addedFiltersFailed_ = true;
    return BuildFilters();
}

bool Playback::FlushVideo()
{
    avcodec_flush_buffers(videoDecoder_.get());
    videoDecoder_->skip_frame = AVDISCARD_DEFAULT;
    heldPicture_.reset();
    // Filters that hold pictures back (the ones that look at the next picture) would hand out a picture
    // of the position before the seek as the first of the new one, and mix it into the new ones: they
    // start afresh, built again for the next picture.
    if (picturesInFilters_ != 0) {
        filterGraph_.reset();
        picturesInFilters_ = 0;
    }
    std::unique_lock<std::mutex> lock(pictureMutex_);
    for (PictureSlot& slot : pictures_)
        slot.TargetTime = 0;
    // The refresh drops the pictures queued before the seek.
    pictureChanged_.wait(lock, [this] { return pictureCount_ == 0 || videoQueue_.Aborted(); });
    if (videoQueue_.Aborted())
        return false;
    currentFilePosition_ = -1;
    ptsFaults_ = 0;
    dtsFaults_ = 0;
    lastPts_ = AV_NOPTS_VALUE;
    lastDts_ = AV_NOPTS_VALUE;
    lastFramePtsKnown_ = false;
    lastFrameDelay_ = 0;
    frameTimer_ = host_.TimeSource().Now();
    skipFactor_ = 1;
    skipCounter_ = 0;
    videoDrained_ = false;
    return true;
}

// 1 with a decoded picture in `picture` (its pts the chosen timestamp), 0 when the step gave none, 2 when
// the decoder has given its last picture and the filters still hold pictures back, -1 when the queue was
// aborted.
int Playback::DecodeVideoPacket(AVFrame& picture, bool& endOfInput)
{
    AVCodecContext* decoder = videoDecoder_.get();
    const int received = avcodec_receive_frame(decoder, &picture);
    if (received == 0) {
        // The reordered timestamp unless it has been going back more often than the decoding one.
        std::int64_t timestamp = AV_NOPTS_VALUE;
        if (picture.pkt_dts != AV_NOPTS_VALUE) {
            dtsFaults_ += lastDts_ != AV_NOPTS_VALUE && picture.pkt_dts <= lastDts_;
            lastDts_ = picture.pkt_dts;
        }
        if (picture.pts != AV_NOPTS_VALUE) {
            ptsFaults_ += lastPts_ != AV_NOPTS_VALUE && picture.pts <= lastPts_;
            lastPts_ = picture.pts;
        }
        if (picture.pts != AV_NOPTS_VALUE && (ptsFaults_ <= dtsFaults_ || picture.pkt_dts == AV_NOPTS_VALUE))
            timestamp = picture.pts;
        else if (picture.pkt_dts != AV_NOPTS_VALUE)
            timestamp = picture.pkt_dts;
        picture.pts = timestamp;
        return 1;
    }
    if (received == AVERROR_EOF && !videoDrained_) {
        // An exact seek past the last picture shows the last one.
        if (heldPicture_) {
            av_frame_move_ref(&picture, heldPicture_.get());
            heldPicture_.reset();
            videoSkipUntil_ = kNoSkip;
            return 1;
        }
        // The filters hand out the pictures they hold back only at their end, the last picture among them.
        if (picturesInFilters_ != 0)
            return 2;
        videoDrained_ = true;
        CompleteSeek(decoderSerial_); // a seek to the end has no picture to wait for
    }
    QueuedPacket node;
    if (videoQueue_.Get(node, true) == QueueGet::Aborted)
        return -1;
    if (node.Flush) {
        decoderSerial_ = node.Serial;
        videoSkipUntil_ = node.SkipUntil;
        return FlushVideo() ? 0 : -1;
    }
    AVPacket* packet = node.Packet.get();
    if (packet->data == nullptr && packet->size == 0) {
        endOfInput = true;
        if (received != AVERROR_EOF)
            avcodec_send_packet(decoder, nullptr);
        return 0;
    }
    // Far before an exact seek's target the pictures nothing refers to need no decoding.
    if (videoSkipUntil_ != kNoSkip) {
        const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool far = stamp != AV_NOPTS_VALUE &&
                         stamp * av_q2d(videoStream_->time_base) < videoSkipUntil_ - kDecodeAllBefore;
        decoder->skip_frame = far ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    }
    if (received == AVERROR_EOF)
        avcodec_flush_buffers(decoder); // packets after the end (a stream that goes on): start afresh
    avcodec_send_packet(decoder, packet);
    return 0;
}

bool Playback::BeforeExactTarget(const AVFrame& decoded, AVRational timeBase, AVRational frameRate) const
{
    if (videoSkipUntil_ == kNoSkip || decoded.pts == AV_NOPTS_VALUE)
        return false;
    const double end =
        decoded.pts * av_q2d(timeBase) + FrameSeconds(timeBase, frameRate) * (1 + decoded.repeat_pict * 0.5);
    return end <= videoSkipUntil_ + kTargetTolerance;
}

bool Playback::QueueFiltered(AVFrame& filtered, AVRational frameRate)
{
    // The filters may count time in a base of their own (one that halves the stream's, say).
    const AVRational timeBase = av_buffersink_get_time_base(filterSink_);
    const AVRational streamTimeBase = videoStream_->time_base;
    const int serial = decoderSerial_;
    bool queued = true;
    while (queued && av_buffersink_get_frame(filterSink_, &filtered) >= 0) {
        --picturesInFilters_;
        // A picture without a time follows the one before it. A time of 0 is a time: after a seek to
        // the start the clock still holds where the pictures before the seek had got to.
        double pts = decodedVideoClock_;
        if (filtered.pts != AV_NOPTS_VALUE) {
            pts = filtered.pts * av_q2d(timeBase);
            decodedVideoClock_ = pts;
        }
        decodedVideoClock_ += FrameSeconds(streamTimeBase, frameRate) * (1 + filtered.repeat_pict * 0.5);
        queued = QueuePicture(filtered, pts, filtered.pkt_pos, serial);
        av_frame_unref(&filtered);
    }
    return queued;
}

bool Playback::DrainFilters(AVFrame& filtered, AVRational frameRate)
{
    const bool queued = !filterGraph_ || av_buffersrc_add_frame_flags(filterSource_, nullptr, 0) < 0 ||
                        QueueFiltered(filtered, frameRate);
    // A graph at its end takes no more pictures: the next picture builds it again.
    filterGraph_.reset();
    picturesInFilters_ = 0;
    return queued;
}

bool Playback::FilterAndQueue(AVFrame& decoded, AVFrame& filtered, AVRational frameRate)
{
    if (!filterGraph_ || decoded.width != filterWidth_ || decoded.height != filterHeight_ ||
        decoded.format != filterFormat_) {
        filterWidth_ = decoded.width;
        filterHeight_ = decoded.height;
        filterFormat_ = decoded.format;
        if (!BuildFilters()) {
            filterGraph_.reset();
            av_frame_unref(&decoded);
            return true;
        }
    }
    const int added = av_buffersrc_add_frame_flags(filterSource_, &decoded, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(&decoded);
    if (added < 0)
        return true;
    ++picturesInFilters_;
    return QueueFiltered(filtered, frameRate);
}

void Playback::VideoThread()
{
    FramePtr decoded(av_frame_alloc());
    FramePtr filtered(av_frame_alloc());
    if (!decoded || !filtered)
        return;
    lastPts_ = AV_NOPTS_VALUE;
    lastDts_ = AV_NOPTS_VALUE;
    const AVRational timeBase = videoStream_->time_base;
    const AVRational frameRate = av_guess_frame_rate(container_.get(), videoStream_, nullptr);
    for (;;) {
        while (paused_ && !videoQueue_.Aborted() && !DecodeWhilePaused())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bool endOfInput = false;
        const int got = DecodeVideoPacket(*decoded, endOfInput);
        if (got < 0)
            break;
        if (got == 0)
            continue;
        if (got == 2) {
            if (!DrainFilters(*filtered, frameRate))
                break;
            continue;
        }
        if (BeforeExactTarget(*decoded, timeBase, frameRate)) {
            // Kept by reference, in case the target lies past the last picture.
            if (!heldPicture_)
                heldPicture_.reset(av_frame_alloc());
            if (heldPicture_) {
                av_frame_unref(heldPicture_.get());
                av_frame_move_ref(heldPicture_.get(), decoded.get());
            }
            av_frame_unref(decoded.get());
            continue;
        }
        if (videoSkipUntil_ != kNoSkip) {
            videoSkipUntil_ = kNoSkip;
            heldPicture_.reset();
            videoDecoder_->skip_frame = AVDISCARD_DEFAULT;
        }
        // Late pictures are skipped by the skip factor before they cost filtering and display.
        bool pass;
        {
            std::lock_guard<std::mutex> lock(pictureMutex_);
            skipCounter_ += 1;
            pass = skipCounter_ >= skipFactor_;
            if (pass)
                skipCounter_ -= std::max(skipFactor_, 1.0);
        }
        if (!pass) {
            av_frame_unref(decoded.get());
            continue;
        }
        if (!FilterAndQueue(*decoded, *filtered, frameRate))
            break;
    }
    filterGraph_.reset();
}

} // namespace varno
