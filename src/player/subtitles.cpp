// Bitmap subtitles: the subtitle thread decodes them into a small queue; the display releases those whose
// time has passed and blends the current one over the picture.
#include "player/playback.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>

namespace varno {

namespace {

// Start time in seconds: the slot's pts plus start_display_time in milliseconds. For example, a
// Pts of 12.0 with a start of 500 gives 12.5.
double StartOf(const SubtitleSlot& slot)
{
    return slot.Pts + slot.Subtitle->start_display_time / 1000.0;
}

// End time in seconds, built the same way: a Pts of 12.0 with an end_display_time of 3000 ends at
// 15.0.
double EndOf(const SubtitleSlot& slot)
{
    return slot.Pts + slot.Subtitle->end_display_time / 1000.0;
}

} // namespace

// Producer of the subtitle ring. It writes at subtitleWriteIndex_ and raises subtitleCount_ under
// subtitleMutex_. UpdateSubtitles consumes from subtitleReadIndex_ and signals subtitleChanged_
// whenever a slot frees.
void Playback::SubtitleThread()
{
    AVCodecContext* decoder = subtitleDecoder_.get();
    for (;;) {
        // While paused, the thread polls every 10 ms and does not take packets.
        while (paused_ && !subtitleQueue_.Aborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QueuedPacket node;
        if (subtitleQueue_.Get(node, true) == QueueGet::Aborted)
            break;
        // A flush node only resets the decoder's state; nothing is queued for it.
        if (node.Flush) {
            avcodec_flush_buffers(decoder);
            continue;
        }
        if (!node.Packet || node.Packet->size == 0)
            continue;
        {
            std::unique_lock<std::mutex> lock(subtitleMutex_);
            // Waits for a free slot, which a release in UpdateSubtitles signals. The lock ends
            // before decoding, so the display is not blocked while a packet decodes.
            subtitleChanged_.wait(
                lock, [this] { return subtitleCount_ < kSubtitleSlots || subtitleQueue_.Aborted(); });
        }
        if (subtitleQueue_.Aborted())
            break;
        // The deleter frees the decoded rects before the struct, so resetting a slot's pointer
        // frees everything the subtitle holds.
        std::shared_ptr<AVSubtitle> subtitle(new AVSubtitle{}, [](AVSubtitle* s) {
            avsubtitle_free(s);
            delete s;
        });
        int got = 0;
        // On a decode error or when no subtitle comes out, the shared_ptr frees the empty
        // subtitle.
        if (avcodec_decode_subtitle2(decoder, subtitle.get(), &got, node.Packet.get()) < 0 || !got)
            continue;
        // Only pictures are drawn; text subtitles have no bitmap to blend.
        if (subtitle->format != 0)
            continue;
        std::lock_guard<std::mutex> lock(subtitleMutex_);
        SubtitleSlot& slot = subtitles_[subtitleWriteIndex_];
        // The pts is in microseconds, so 2500000 becomes 2.5 s; a missing pts counts as 0.
        slot.Pts = subtitle->pts != AV_NOPTS_VALUE ? subtitle->pts / 1000000.0 : 0;
        slot.Subtitle = std::move(subtitle);
        subtitleWriteIndex_ = (subtitleWriteIndex_ + 1) % kSubtitleSlots;
        ++subtitleCount_;
    }
}

void Playback::UpdateSubtitles(double pts)
{
    // Returns without locking when there is no decoder and nothing is queued.
    if (!subtitleDecoder_ && subtitleCount_ == 0)
        return;
    std::lock_guard<std::mutex> lock(subtitleMutex_);
    auto release = [this] {
        subtitles_[subtitleReadIndex_].Subtitle.reset();
        subtitleReadIndex_ = (subtitleReadIndex_ + 1) % kSubtitleSlots;
        --subtitleCount_;
        subtitleChanged_.notify_all();
    };
    // After a stream change, every queued subtitle is dropped, and each release wakes the waiting
    // decoder.
    if (subtitleStreamChanged_) {
        while (subtitleCount_ > 0)
            release();
        subtitleStreamChanged_ = false;
        return;
    }
    while (subtitleCount_ > 0) {
        const SubtitleSlot& front = subtitles_[subtitleReadIndex_];
        const SubtitleSlot* next =
            subtitleCount_ > 1 ? &subtitles_[(subtitleReadIndex_ + 1) % kSubtitleSlots] : nullptr;
        // The front slot goes once it has ended or once the next one has started. For example,
        // with the front ending at 15.0, the next starting at 14.0 and a pts of 14.2, the front is
        // released early.
        if (pts > EndOf(front) || (next != nullptr && pts >= StartOf(*next)))
            release();
        else
            break;
    }
}

void Playback::BlendSubtitle(DisplayImage& image, double scaleX, double scaleY, double pts)
{
    std::lock_guard<std::mutex> lock(subtitleMutex_);
    if (subtitleCount_ == 0)
        return;
    const SubtitleSlot& slot = subtitles_[subtitleReadIndex_];
    // When the front subtitle has not started yet, nothing is drawn, but the slot stays queued.
    if (pts < StartOf(slot))
        return;
    for (unsigned r = 0; r < slot.Subtitle->num_rects; ++r) {
        const AVSubtitleRect& rect = *slot.Subtitle->rects[r];
        // A rect needs both its index plane and its palette.
        if (rect.type != SUBTITLE_BITMAP || rect.data[0] == nullptr || rect.data[1] == nullptr ||
            rect.w <= 0 || rect.h <= 0)
            continue;
        const int left = static_cast<int>(rect.x * scaleX), top = static_cast<int>(rect.y * scaleY);
        const int width = static_cast<int>(rect.w * scaleX), height = static_cast<int>(rect.h * scaleY);
        for (int y = 0; y < height; ++y) {
            const int targetY = top + y;
            if (targetY < 0 || targetY >= image.Height)
                continue;
            // The source row comes from inverse scaling, clamped to the last row: with scaleY 0.5,
            // target row 3 reads source row 6.
            const int sourceY = std::min(rect.h - 1, static_cast<int>(y / scaleY));
            std::uint8_t* row = image.Pixels.data() + static_cast<std::size_t>(targetY) * image.Stride;
            for (int x = 0; x < width; ++x) {
                const int targetX = left + x;
                if (targetX < 0 || targetX >= image.Width)
                    continue;
                const int sourceX = std::min(rect.w - 1, static_cast<int>(x / scaleX));
                const int index = rect.data[0][sourceY * rect.linesize[0] + sourceX];
                // An index outside the palette is skipped.
                if (index >= rect.nb_colors)
                    continue;
                std::uint32_t colour;
                std::memcpy(&colour, rect.data[1] + 4 * index, 4); // 0xAARRGGBB
                const int alpha = colour >> 24;
                // The image holds 4 bytes per pixel.
                std::uint8_t* pixel = row + targetX * 4;
                const int channels[3] = {static_cast<int>(colour & 0xFF),
                                         static_cast<int>((colour >> 8) & 0xFF),
                                         static_cast<int>((colour >> 16) & 0xFF)};
                // Each channel is a weighted mix: alpha 255 replaces the pixel and alpha 0 keeps
                // it. With alpha 128, a value of 200 over 0 gives 100.
                for (int c = 0; c < 3; ++c)
                    pixel[c] =
                        static_cast<std::uint8_t>((channels[c] * alpha + pixel[c] * (255 - alpha)) / 255);
            }
        }
    }
}

} // namespace varno
