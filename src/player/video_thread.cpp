// The video thread: decodes the video packets, passes the pictures through the filter chain (which
// hands out planar YUV 4:2:0) and queues them for display with their times.
#include "devices/clock.h"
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

} // namespace

bool Playback::BuildFilters()
{
    filterGraph_.reset(avfilter_graph_alloc());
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
    if (avfilter_link(filterSource_, 0, filterSink_, 0) < 0)
        return false;
    return avfilter_graph_config(filterGraph_.get(), nullptr) >= 0;
}

bool Playback::FlushVideo()
{
    avcodec_flush_buffers(videoDecoder_.get());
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
    decoderFlushed_ = true;
    videoDrained_ = false;
    return true;
}

// 1 with a decoded picture in `picture` (its pts the chosen timestamp), 0 when the step gave none, -1
// when the queue was aborted.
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
    if (received == AVERROR_EOF) {
        if (!videoDrained_) {
            videoDrained_ = true;
            host_.PictureReady().Set();
            if (!SeekPending()) // a seek to the end has no picture to wait for
                host_.SeekingDone();
        }
    }
    QueuedPacket node;
    if (videoQueue_.Get(node, true) == QueueGet::Aborted)
        return -1;
    if (node.Flush)
        return FlushVideo() ? 0 : -1;
    AVPacket* packet = node.Packet.get();
    if (packet->data == nullptr && packet->size == 0) {
        endOfInput = true;
        if (received != AVERROR_EOF)
            avcodec_send_packet(decoder, nullptr);
        if (!endReported_)
            CheckPosition();
        return 0;
    }
    if (received == AVERROR_EOF)
        avcodec_flush_buffers(decoder); // packets after the end (a stream that goes on): start afresh
    avcodec_send_packet(decoder, packet);
    return 0;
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
        while (paused_ && !videoQueue_.Aborted() && !pausedAtSeek_ && openPausedCounter_ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        bool endOfInput = false;
        const int got = DecodeVideoPacket(*decoded, endOfInput);
        if (got < 0)
            break;
        if (got == 0)
            continue;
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
        if (!filterGraph_ || decoded->width != filterWidth_ || decoded->height != filterHeight_ ||
            decoded->format != filterFormat_) {
            filterWidth_ = decoded->width;
            filterHeight_ = decoded->height;
            filterFormat_ = decoded->format;
            if (!BuildFilters()) {
                filterGraph_.reset();
                av_frame_unref(decoded.get());
                continue;
            }
        }
        const std::int64_t position = decoded->pkt_pos;
        const int repeat = decoded->repeat_pict;
        if (av_buffersrc_add_frame_flags(filterSource_, decoded.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            av_frame_unref(decoded.get());
            continue;
        }
        av_frame_unref(decoded.get());
        bool aborted = false;
        while (av_buffersink_get_frame(filterSink_, filtered.get()) >= 0) {
            {
                std::lock_guard<std::mutex> lock(pictureMutex_);
                if (dropQueuedPictures_ && decoderFlushed_) {
                    dropQueuedPictures_ = false;
                    decoderFlushed_ = false;
                    pausedAtSeek_ = false;
                }
            }
            // A picture without a time follows the one before it. A time of 0 is a time: after a seek to
            // the start the clock still holds where the pictures before the seek had got to.
            double pts = decodedVideoClock_;
            if (filtered->pts != AV_NOPTS_VALUE) {
                pts = filtered->pts * av_q2d(timeBase);
                decodedVideoClock_ = pts;
            }
            const double frameDuration = frameRate.num > 0 ? av_q2d(av_inv_q(frameRate)) : av_q2d(timeBase);
            decodedVideoClock_ += frameDuration * (1 + repeat * 0.5);
            if (!QueuePicture(*filtered, pts, position)) {
                aborted = true;
                break;
            }
        }
        av_frame_unref(filtered.get());
        if (aborted)
            break;
    }
    filterGraph_.reset();
}

} // namespace varno
