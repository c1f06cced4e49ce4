// The display side, on the play thread: which queued picture is due, dropping late ones, putting the
// picture (or the audio picture) on the display surface, and the position and end checks that follow.
#include "devices/clock.h"
#include "player/audio_picture.h"
#include "player/display_fit.h"
#include "player/playback.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace varno {

namespace {

// The surface keeps the image it shows and may keep the one before until it has painted it.
constexpr std::size_t kMostImages = 4;

// A display image of `width` x `height`: one of `images` nobody else holds any more, else a new one
// (kept for reuse while there are few).
std::shared_ptr<DisplayImage> ImageFor(std::vector<std::shared_ptr<DisplayImage>>& images, int width,
                                       int height)
{
    std::shared_ptr<DisplayImage> image;
    for (const std::shared_ptr<DisplayImage>& kept : images) {
        if (kept.use_count() == 1) {
            image = kept;
            break;
        }
    }
    if (!image) {
        image = std::make_shared<DisplayImage>();
        if (images.size() < kMostImages)
            images.push_back(image);
    }
    image->Width = width;
    image->Height = height;
    image->Stride = width * 4;
    image->Pixels.resize(static_cast<std::size_t>(image->Stride) * height);
    return image;
}

} // namespace

double Playback::DisplayedVideoClock()
{
    if (paused_)
        return currentPts_;
    if (currentPtsDrift_ != 0)
        return currentPtsDrift_ + host_.TimeSource().Now();
    return startTime_ / 1000000.0;
}

double Playback::MasterClock()
{
    if (HasAudio())
        return AudioClock();
    std::lock_guard<std::mutex> lock(pictureMutex_);
    return DisplayedVideoClock();
}

void Playback::OpenSurface(bool force)
{
    int width = 0, height = 0;
    host_.ScreenSize(width, height);
    if (width <= 0 || height <= 0) {
        width = filterWidth_ & ~1;
        height = filterHeight_ & ~1;
        if (width <= 0 || height <= 0) {
            const int videoWidth = VideoWidth(), videoHeight = VideoHeight();
            width = videoWidth > 0 ? videoWidth & ~1 : 640;
            height = videoHeight > 0 ? videoHeight & ~1 : 480;
        }
    }
    DisplaySurface& surface = host_.Surface();
    if (surfaceOpen_ && !force && width == displayWidth_ && height == displayHeight_)
        return;
    std::string error;
    if (!surface.Open(width, height, error)) {
        host_.Log(LogLevel::Error, "SDL: could not set video mode.");
        return;
    }
    surfaceOpen_ = true;
    displayWidth_ = surface.AreaWidth();
    displayHeight_ = surface.AreaHeight();
}

void Playback::DrawPicture(const PictureSlot& slot, double pts)
{
    if (!surfaceOpen_)
        OpenSurface(false);
    if (!slot.Picture || slot.Width <= 0 || slot.Height <= 0 || displayWidth_ <= 0 || displayHeight_ <= 0)
        return;
    const AVRational sampleAspect = slot.Picture->sample_aspect_ratio;
    const double aspect = DisplayAspect(
        host_.AspectRatio(), displayWidth_, displayHeight_,
        sampleAspect.num > 0 && sampleAspect.den > 0 ? av_q2d(sampleAspect) : 0, slot.Width, slot.Height);
    const DisplayRect rect = FitIntoArea(aspect, displayWidth_, displayHeight_);
    if (rect.Width <= 0 || rect.Height <= 0)
        return;
    // Scaled here to the rectangle on screen, so a large picture costs what the panel needs. Area
    // averaging shrinks without aliasing at about three quarters of the bilinear filter's cost, and
    // enlarges as the bilinear one does.
    displayScaler_.reset(sws_getCachedContext(
        displayScaler_.release(), slot.Width, slot.Height, static_cast<AVPixelFormat>(slot.Picture->format),
        rect.Width, rect.Height, AV_PIX_FMT_BGR0, SWS_AREA, nullptr, nullptr, nullptr));
    if (!displayScaler_)
        return;
    std::shared_ptr<DisplayImage> image = ImageFor(images_, rect.Width, rect.Height);
    image->AreaWidth = displayWidth_;
    image->AreaHeight = displayHeight_;
    image->Left = rect.Left;
    image->Top = rect.Top;
    std::uint8_t* planes[4] = {image->Pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {image->Stride, 0, 0, 0};
    sws_scale(displayScaler_.get(), slot.Picture->data, slot.Picture->linesize, 0, slot.Height, planes,
              strides);
    BlendSubtitle(*image, static_cast<double>(rect.Width) / slot.Width,
                  static_cast<double>(rect.Height) / slot.Height, pts);
    host_.Surface().Present(std::move(image));
}

void Playback::Display()
{
    if (settings_.DisableDisplay)
        return;
    if (!surfaceOpen_)
        OpenSurface(false);
    if (HasAudio() && audioPictureMode_) {
        if (displayWidth_ <= 0 || displayHeight_ <= 0)
            return;
        std::shared_ptr<DisplayImage> image = ImageFor(images_, displayWidth_, displayHeight_);
        image->AreaWidth = displayWidth_;
        image->AreaHeight = displayHeight_;
        image->Left = 0;
        image->Top = 0;
        {
            std::lock_guard<std::mutex> lock(sampleRingMutex_);
            DrawAudioPicture(*image, sampleRing_, sampleRingIndex_, soundFormat_.Channels);
        }
        host_.Surface().Present(std::move(image));
        return;
    }
    if (HasVideo() && shownPicture_) {
        PictureSlot shown;
        shown.Picture.reset(av_frame_clone(shownPicture_.get()));
        if (!shown.Picture)
            return;
        shown.Width = shown.Picture->width & ~1;
        shown.Height = shown.Picture->height & ~1;
        double pts;
        {
            std::lock_guard<std::mutex> lock(pictureMutex_);
            pts = currentPts_;
        }
        DrawPicture(shown, pts);
    }
}

void Playback::VideoRefresh(bool advance)
{
    if (!HasVideo()) {
        if (HasAudio()) {
            Display();
            CheckPosition();
        }
        return;
    }
    bool dropped = false;
    Clock& clock = host_.TimeSource();
    for (;;) {
        std::unique_lock<std::mutex> lock(pictureMutex_);
        if (pictureCount_ > 0 && pictures_[readIndex_].Serial != appliedSerial_) {
            av_frame_unref(pictures_[readIndex_].Picture.get());
            readIndex_ = (readIndex_ + 1) % kPictureSlots;
            --pictureCount_;
            pictureChanged_.notify_all();
            dropped = true;
            continue;
        }
        if (pictureCount_ == 0 || !advance || (paused_ && !pictures_[readIndex_].ShowWhilePaused)) {
            lock.unlock();
            if (!advance)
                Display();
            break;
        }
        PictureSlot& slot = pictures_[readIndex_];
        const double now = clock.Now();
        // A picture decoded for a paused player (opened paused, a seek while paused) is the picture of
        // the paused position: no playing time has to reach it.
        if (now < slot.TargetTime && !(paused_ && slot.ShowWhilePaused))
            return;
        currentPts_ = slot.Pts;
        currentPtsDrift_ = slot.Pts - now;
        currentFilePosition_ = slot.FilePosition;
        const double nextTarget = pictureCount_ > 1 ? pictures_[(readIndex_ + 1) % kPictureSlots].TargetTime
                                                    : slot.TargetTime + slot.NextPts - slot.Pts;
        // A picture shown while paused (opened paused, a seek while paused) is never late: no playing
        // has to keep up.
        if (now > nextTarget && !liveCapture_ && !paused_) {
            skipFactor_ *= 1.05;
            if (pictureCount_ > 1 || now > nextTarget + 0.5) {
                av_frame_unref(slot.Picture.get());
                readIndex_ = (readIndex_ + 1) % kPictureSlots;
                --pictureCount_;
                pictureChanged_.notify_all();
                dropped = true;
                if (collectStatistics_) {
                    std::lock_guard<std::mutex> statisticsLock(statisticsMutex_);
                    ++statistics_.Dropped;
                }
                continue;
            }
        }
        shownPicture_.reset(av_frame_clone(slot.Picture.get()));
        lock.unlock();
        // The slot stays queued while it is drawn, so the video thread leaves it alone.
        UpdateSubtitles(slot.Pts);
        DrawPicture(slot, slot.Pts);
        if (collectStatistics_) {
            const double gap = HasAudio() ? slot.Pts - AudioClock() : 0;
            std::lock_guard<std::mutex> statisticsLock(statisticsMutex_);
            ++statistics_.Shown;
            statistics_.AudioVideoGaps.push_back(gap);
        }
        lock.lock();
        // The seek is complete once its picture is on screen.
        shownSerial_ = slot.Serial;
        CompleteSeekLocked(slot.Serial);
        av_frame_unref(slot.Picture.get());
        readIndex_ = (readIndex_ + 1) % kPictureSlots;
        --pictureCount_;
        pictureChanged_.notify_all();
        break;
    }
    if (!dropped)
        CheckPosition();
}

void Playback::CheckPosition()
{
    if (imageSequence_)
        return;
    double clock;
    if (HasVideo()) {
        std::lock_guard<std::mutex> lock(pictureMutex_);
        clock = DisplayedVideoClock();
    } else {
        clock = AudioClock();
    }
    std::int64_t position = std::llround(clock * 1000000.0) - startTime_;
    if (!HasVideo() && audioStreamEnd_ >= 0 && position >= audioStreamEnd_ && position < duration_)
        position = duration_;
    if (duration_ > 0 && position >= duration_) {
        position = duration_;
        host_.ForgetReportedPosition(position);
    }
    host_.UpdatePosition(position);
    // The serial first: the read thread clears the end before it publishes a seek's serial.
    const int serial = appliedSerial_;
    int reported = endReportedSerial_;
    if (!liveCapture_ && endOfStream_ && reported != serial &&
        endReportedSerial_.compare_exchange_strong(reported, serial))
        host_.ReportState(PlayState::End);
}

void Playback::RefreshThread()
{
    while (!abortRequest_) {
        if (!refreshPending_.exchange(true))
            host_.PostDisplayRequest(DisplayRequest::Refresh);
        host_.TimeSource().Sleep(RefreshWait());
    }
}

// A refresh before the next picture is due finds nothing to do, so the thread sleeps until then: the
// picture is shown at its time rather than at the next tick, and playing wakes the threads a few times
// per picture instead of two hundred times a second. The wait stays short enough for a seek or a pause
// to be seen at once.
double Playback::RefreshWait()
{
    constexpr double kTick = 0.005, kLongestWait = 0.020;
    if (HasAudio() && audioPictureMode_)
        return kLongestWait;
    std::lock_guard<std::mutex> lock(pictureMutex_);
    if (pictureCount_ == 0 || paused_ || pictures_[readIndex_].Serial != appliedSerial_)
        return kTick;
    const double untilDue = pictures_[readIndex_].TargetTime - host_.TimeSource().Now();
    return std::clamp(untilDue, kTick, kLongestWait);
}

void Playback::HandleDisplayRequest(DisplayRequest request, int width, int height)
{
    switch (request) {
    case DisplayRequest::Refresh:
        VideoRefresh(true);
        refreshPending_ = false;
        break;
    case DisplayRequest::Resized:
        displayWidth_ = width;
        displayHeight_ = height;
        host_.SetScreenSize(width, height);
        if (paused_)
            VideoRefresh(false);
        break;
    case DisplayRequest::Reopen:
        OpenSurface(true);
        Display();
        break;
    case DisplayRequest::Quit:
        break;
    }
}

FramePtr Playback::CurrentPicture(double& pts)
{
    std::lock_guard<std::mutex> lock(pictureMutex_);
    pts = currentPts_;
    return shownPicture_ ? FramePtr(av_frame_clone(shownPicture_.get())) : FramePtr();
}

bool Playback::ShownPts(double& pts)
{
    std::lock_guard<std::mutex> lock(pictureMutex_);
    pts = currentPts_;
    return static_cast<bool>(shownPicture_);
}

Playback::Statistics Playback::TakeStatistics()
{
    std::lock_guard<std::mutex> lock(statisticsMutex_);
    Statistics taken = std::move(statistics_);
    statistics_ = {};
    return taken;
}

} // namespace varno
