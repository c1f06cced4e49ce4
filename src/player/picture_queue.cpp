// The two-slot picture queue between the video thread and the display, and the time each picture is
// due: one frame after the one before, steered so the pictures meet the audio clock.
#include "devices/clock.h"
#include "player/playback.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>

namespace varno {

bool Playback::QueuePicture(AVFrame& picture, double pts, std::int64_t position, int serial)
{
    const int slotIndex = [&] {
        std::unique_lock<std::mutex> lock(pictureMutex_);
        if (pictureCount_ >= kPictureSlots && !refreshPending_)
            skipFactor_ = std::max(0.95, skipFactor_ * 0.95);
        pictureChanged_.wait(lock, [this] { return pictureCount_ < kPictureSlots || videoQueue_.Aborted(); });
        return videoQueue_.Aborted() ? -1 : writeIndex_;
    }();
    if (slotIndex < 0)
        return false;
    // A picture from before a seek that waited for a free slot: never shown, so it cannot pass for the
    // seek's picture.
    if (serial != appliedSerial_)
        return true;

    // The slot is not in the queue, so the display does not touch it while it is written. The picture is
    // taken by reference: the display keeps the one on screen by reference too.
    PictureSlot& slot = pictures_[slotIndex];
    if (!slot.Picture)
        slot.Picture.reset(av_frame_alloc());
    if (!slot.Picture)
        return false;
    av_frame_unref(slot.Picture.get());
    av_frame_move_ref(slot.Picture.get(), &picture);
    slot.Width = slot.Picture->width & ~1;
    slot.Height = slot.Picture->height & ~1;
    if (host_.HookActive() && slot.Width > 0 && slot.Height > 0 && hookPictures_.MakeWritable(*slot.Picture))
        host_.HookPicture(*slot.Picture, std::llround(pts * 1000000.0) - startTime_);
    slot.Pts = pts;
    slot.NextPts = decodedVideoClock_;
    slot.FilePosition = position;
    slot.Serial = serial;

    {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        // Under the lock, so that a pause either sees this picture queued or is seen by it.
        slot.ShowWhilePaused = false;
        if (paused_) {
            if (pausedSeekSerial_ >= 0 && serial >= pausedSeekSerial_) {
                slot.ShowWhilePaused = !pausedSeekQueued_;
                pausedSeekQueued_ = true;
            } else if (openPausedCounter_ > 0 && serial == kOpenSerial) {
                // Only the open's own pictures: once a seek is carried out its first picture is the
                // paused position, and a picture after it would end the seek one picture late.
                slot.ShowWhilePaused = true;
            }
        }
        writeIndex_ = (writeIndex_ + 1) % kPictureSlots;
        slot.TargetTime = ComputeTargetTime(pts);
        ++pictureCount_;
        soundWaitsForPicture_ = false;
    }
    const int counter = openPausedCounter_;
    if (counter > 0) {
        if (counter > 1) {
            openPausedCounter_ = 0;
            host_.ReportState(PlayState::Pause);
        } else {
            openPausedCounter_ = counter + 1;
        }
    }
    return true;
}

// Runs under pictureMutex_.
double Playback::ComputeTargetTime(double pts)
{
    // The first picture after an open or a seek is due when it arrives, not when the decoder started on
    // it: a decoder that takes longer than a frame to deliver it must not make it count as late, which
    // would raise the skip factor and cost the picture after it.
    if (!lastFramePtsKnown_)
        frameTimer_ = std::max(frameTimer_, host_.TimeSource().Now());
    double delay = pts - lastFramePts_;
    if (!lastFramePtsKnown_ || delay <= 0 || delay >= 10)
        delay = lastFrameDelay_;
    else
        lastFrameDelay_ = delay;
    lastFramePts_ = pts;
    lastFramePtsKnown_ = true;

    if (HasAudio() && AudioClockValid()) {
        const double now = host_.TimeSource().Now();
        const double audioClock = AudioClock();
        const double diff = DisplayedVideoClock() - audioClock;
        const double threshold = std::max(0.01, delay);
        if (std::fabs(diff) < 10) {
            if (diff <= -threshold)
                delay = 0;
            else if (diff >= threshold)
                delay = 2 * delay;
            else
                // Close to the audio: aim at the moment the audio clock reaches this picture, within the
                // same bounds, so the picture meets its sound to the refresh tick.
                delay = std::clamp(now + (pts - audioClock) - frameTimer_, 0.0, 2 * delay);
        }
    }
    frameTimer_ += delay;
    return frameTimer_;
}

void Playback::ReleasePictures()
{
    std::lock_guard<std::mutex> lock(pictureMutex_);
    for (PictureSlot& slot : pictures_)
        slot.Picture.reset();
    pictureCount_ = 0;
    shownPicture_.reset();
}

} // namespace varno
