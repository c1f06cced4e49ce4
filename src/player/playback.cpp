#include "player/playback.h"

#include "devices/clock.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <system_error>

namespace varno {

Playback::Playback(PlaybackHost& host, PlaybackSettings settings)
    : host_(host), settings_(std::move(settings))
{
    if (settings_.DisableDisplay)
        settings_.DisableVideo = true;
    if (settings_.OpenPaused) {
        paused_ = true;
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
    pictureChanged_.notify_all();
    if (readThread_.joinable())
        readThread_.join();
    if (refreshThread_.joinable())
        refreshThread_.join();
    ReleasePictures();
    {
        std::lock_guard<std::mutex> lock(subtitleMutex_);
        for (SubtitleSlot& slot : subtitles_)
            slot.Subtitle.reset();
        subtitleCount_ = 0;
    }
    lastImage_.reset();
    spareImage_.reset();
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
                frameTimer_ += now + currentPtsDrift_ - currentPts_;
                if (readPauseResult_ != AVERROR(ENOSYS))
                    currentPts_ = now + currentPtsDrift_;
                currentPtsDrift_ = currentPts_ - now;
            }
        }
        paused_ = false;
    } else {
        paused_ = true;
        // A pause right after a seek stops at the seek's position: its picture is still decoded and
        // shown, as for a seek made while paused. Only queued slots are marked: the slot being filled
        // takes the pause itself.
        std::lock_guard<std::mutex> lock(pictureMutex_);
        const bool seekPending = SeekPending();
        // The decoder goes on past the pause only while the seek's first picture is still to come; the
        // first picture clears the mark again.
        if (seekPending || (awaitingSeekPicture_ && dropQueuedPictures_))
            pausedAtSeek_ = true;
        if (seekPending || awaitingSeekPicture_) {
            for (int queued = 0; queued < pictureCount_; ++queued)
                pictures_[(readIndex_ + queued) % kPictureSlots].ShowWhilePaused = true;
        }
    }
}

} // namespace varno
