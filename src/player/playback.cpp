/*
 * Builds, starts and stops one file's playback record and keeps its pause and seek bookkeeping.
 * Start launches the read thread, waits for an open status, then starts the refresh thread. Close
 * aborts the queues and wakes every waiter before joining threads. Pause state and seek completion
 * share pictureMutex_ with the picture queue, with seekMutex_ taken first.
 */
#include "player/playback.h"

#include "devices/clock.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <system_error>

namespace varno {

Playback::Playback(PlaybackHost& host, PlaybackSettings settings)
    : host_(host), settings_(std::move(settings))
{
    // No display means video is not decoded either.
    if (settings_.DisableDisplay)
        settings_.DisableVideo = true;
    if (settings_.OpenPaused) {
        paused_ = true;
        // Counter 1 marks an open made paused: QueuePicture raises it to 2 at the first picture,
        // then reports Pause and clears it at the second.
        openPausedCounter_ = 1;
    }
}

Playback::~Playback()
{
    Close();
}

bool Playback::Start(const WaitUntil& waitUntil, std::string& error)
{
    try {
        readThread_ = std::thread([this] { ReadThread(); });
    } catch (const std::system_error&) {
        error = "SDL_CreateThread() failed.";
        closed_ = true;
        return false;
    }
    waitUntil([this] { return openStatus_ != kOpening; });
    if (openStatus_ == kOpened) {
        audioPictureMode_ = !HasVideo() && !settings_.DisableDisplay;
        try {
            refreshThread_ = std::thread([this] { RefreshThread(); });
        } catch (const std::system_error&) {
            error = "SDL_CreateThread() failed.";
            Close();
            return false;
        }
        return true;
    }
    // On failure, waits until the status leaves kOpenFailed, then joins the read thread and hands
    // back its error text.
    waitUntil([this] { return openStatus_ != kOpenFailed; });
    if (readThread_.joinable())
        readThread_.join();
    error = openError_;
    closed_ = true;
    return false;
}

void Playback::Close()
{
    if (closed_)
        return;
    closed_ = true;
    abortRequest_ = true;
    // A read thread waiting for room in a queue, a decoder waiting for a packet: all wake at the abort.
    audioQueue_.Abort();
    videoQueue_.Abort();
    subtitleQueue_.Abort();
    {
        // Taking the lock once before notifying means a waiter that saw no abort under the lock is
        // already waiting when the wakeup comes.
        std::lock_guard<std::mutex> lock(pictureMutex_);
    }
    pictureChanged_.notify_all();
    seekCompleted_.notify_all();
    if (readThread_.joinable())
        readThread_.join();
    if (refreshThread_.joinable())
        refreshThread_.join();
    // Pictures and subtitles are freed only after the threads have been joined.
    ReleasePictures();
    {
        std::lock_guard<std::mutex> lock(subtitleMutex_);
        for (SubtitleSlot& slot : subtitles_)
            slot.Subtitle.reset();
        subtitleCount_ = 0;
    }
    images_.clear();
}

int Playback::VideoWidth() const
{
    return videoStream_ != nullptr && container_ ? videoStream_->codecpar->width : 0;
}

int Playback::VideoHeight() const
{
    return videoStream_ != nullptr && container_ ? videoStream_->codecpar->height : 0;
}

void Playback::TogglePause()
{
    if (paused_) {
        {
            std::lock_guard<std::mutex> lock(pictureMutex_);
            const double now = host_.TimeSource().Now();
            // The pictures due after the pause move on by its length. Before the first picture was
            // shown there is no display time to move.
            if (currentPtsDrift_ != 0) {
                // Shifts the schedule by the pause's length: if pts 5 was shown at time 15 (drift
                // -10) and play resumes at 18, frameTimer_ moves by 18 - 10 - 5 = 3.
                frameTimer_ += now + currentPtsDrift_ - currentPts_;
                // When the container cannot pause reading, the pts stays at 5 and the drift
                // becomes -13 instead.
                if (readPauseResult_ != AVERROR(ENOSYS))
                    currentPts_ = now + currentPtsDrift_;
                currentPtsDrift_ = currentPts_ - now;
            }
            pausedSeekSerial_ = -1;
        }
        paused_ = false;
        return;
    }
    // A pause right after a seek stops at the seek's position: its first picture is still decoded and
    // shown, as for a seek made while paused.
    int requested;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        requested = requestedSerial_;
        // A seek not carried out yet becomes exact, as one asked for while paused.
        if (seekRequest_ && (seekFlags_ & AVSEEK_FLAG_BYTE) == 0)
            seekExact_ = true;
    }
    std::lock_guard<std::mutex> lock(pictureMutex_);
    paused_ = true;
    // Every seek asked for is already complete, so only the flag changes.
    if (requested <= completedSerial_)
        return;
    pausedSeekSerial_ = requested;
    pausedSeekQueued_ = false;
    // If the seek's first picture is already queued it is marked here; otherwise QueuePicture
    // marks it when it arrives.
    for (int queued = 0; queued < pictureCount_; ++queued) {
        PictureSlot& slot = pictures_[(readIndex_ + queued) % kPictureSlots];
        if (slot.Serial >= requested) {
            slot.ShowWhilePaused = true;
            pausedSeekQueued_ = true;
            break;
        }
    }
}

bool Playback::DecodeWhilePaused()
{
    // An open made paused keeps decoding until its pictures are queued.
    if (openPausedCounter_ != 0)
        return true;
    std::lock_guard<std::mutex> lock(pictureMutex_);
    return pausedSeekSerial_ >= 0 && !pausedSeekQueued_;
}

void Playback::CompleteSeekLocked(int serial)
{
    // The max keeps the completed serial from going back when seeks complete out of order.
    completedSerial_ = std::max(completedSerial_, serial);
    if (pausedSeekSerial_ >= 0 && pausedSeekSerial_ <= serial)
        pausedSeekSerial_ = -1;
    seekCompleted_.notify_all();
}

void Playback::CompleteSeek(int serial)
{
    std::lock_guard<std::mutex> lock(pictureMutex_);
    CompleteSeekLocked(serial);
}

bool Playback::WaitForSeek(int serial, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(pictureMutex_);
    // A close wakes the wait too, and counts as failure even when the seek had completed.
    return seekCompleted_.wait_for(lock, timeout, [&] {
        return completedSerial_ >= serial || abortRequest_;
    }) && !abortRequest_;
}

} // namespace varno
