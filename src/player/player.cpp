#include "player/player.h"

#include "devices/null_display_surface.h"
#include "devices/sdl_sound_output.h"
#include "media/library_loader.h"
#include "media/logger.h"
#include "media/main_thread.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

namespace varno {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);

std::unique_ptr<SoundOutput> MakeSoundCard(AudioDriver driver)
{
    return std::make_unique<SdlSoundOutput>(AudioDriverName(driver));
}

} // namespace

const char* AudioDriverName(AudioDriver driver)
{
    switch (driver) {
    case AudioDriver::DirectSound:
        return "dsound";
    case AudioDriver::WaveOut:
        return "waveout";
    case AudioDriver::Default:
        break;
    }
    return "";
}

Player::Player(PlayerDevices devices)
    : clock_(devices.TimeSource != nullptr ? devices.TimeSource : &DefaultClock()),
      makeSound_(devices.MakeSoundOutput ? std::move(devices.MakeSoundOutput) : MakeSoundCard),
      nullSurface_(std::make_unique<NullDisplaySurface>())
{
    surface_ = nullSurface_.get();
}

Player::~Player()
{
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        onFileOpen_ = nullptr;
        onPosition_ = nullptr;
        onState_ = nullptr;
        onHook_ = nullptr;
    }
    Stop(true);
}

void Player::SetAspectRatio(float value)
{
    if (aspectRatio_.exchange(value) != value && HasPlayback())
        requests_.Post(DisplayRequest::Reopen);
}

void Player::SetAudioVolume(int value)
{
    volume_ = std::clamp(value, 0, kMaxAudioVolume);
}

void Player::SetFrameSize(int width, int height)
{
    frameWidth_ = width;
    frameHeight_ = height;
}

void Player::SetScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

void Player::ScreenSize(int& width, int& height) const
{
    width = screenWidth_;
    height = screenHeight_;
}

void Player::SetOnFileOpen(FileOpenHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onFileOpen_ = std::move(handler);
}

void Player::SetOnPosition(PositionHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onPosition_ = std::move(handler);
}

void Player::SetOnState(StateHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onState_ = std::move(handler);
}

void Player::SetOnHook(PictureHookHandler handler)
{
    std::lock_guard<std::mutex> lock(hookMutex_);
    onHook_ = std::move(handler);
}

bool Player::LibrariesLoaded() const
{
    return LoaderInstance().AllLoaded(kPlayerLibraries);
}

bool Player::LoadLibraries(const std::string&)
{
    if (LoaderInstance().LoadLibrarySet(kPlayerLibraries))
        return true;
    Fail(LoaderInstance().LastError(), false);
    return false;
}

std::string Player::LastErrMsg() const
{
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastError_;
}

void Player::Fail(const std::string& message, bool log)
{
    if (log)
        Log(LogLevel::Error, message);
    std::lock_guard<std::mutex> lock(errorMutex_);
    lastError_ = message;
}

void Player::Log(LogLevel level, const std::string& message)
{
    LoggerInstance().LogMessage(this, level, message);
}

std::unique_ptr<SoundOutput> Player::MakeSoundOutput()
{
    return makeSound_(audioDriver_);
}

void Player::WaitServing(const std::function<bool()>& done, std::chrono::milliseconds poll)
{
    if (IsMainThread()) {
        PumpMessagesUntil(done, poll);
        return;
    }
    while (!done())
        std::this_thread::sleep_for(poll);
}

bool Player::Open(const std::string& fileName, DisplaySurface* surface, bool openPaused)
{
    if (!LibrariesLoaded()) {
        Fail("libav or libsdl not loaded.", true);
        return false;
    }
    Stop(true);
    requests_.Clear();
    events_.Clear();
    {
        std::lock_guard<std::mutex> lock(stateOrderMutex_);
        playReported_ = false;
        pauseWaitingForPlay_ = false;
    }
    surface_ = surface != nullptr ? surface : nullSurface_.get();

    PlaybackSettings settings;
    settings.FileName = fileName;
    settings.DisableAudio = disableAudio_;
    settings.DisableDisplay = disableDisplay_;
    settings.DisableVideo = disableVideo_ || disableDisplay_;
    settings.FrameWidth = frameWidth_;
    settings.FrameHeight = frameHeight_;
    settings.OpenPaused = openPaused;
    auto playback = std::make_unique<Playback>(static_cast<PlaybackHost&>(*this), settings);
    playback->CollectStatistics(collectStatistics_);
    std::string error;
    if (!playback->Start([this](const std::function<bool()>& done) { WaitServing(done, kPoll); }, error)) {
        Fail(error, error == "SDL_CreateThread() failed.");
        return false;
    }
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        playback_ = std::move(playback);
        playbackOpen_ = true;
    }
    fileName_ = fileName;
    probe_.AttachContext(playback_->Container());
    seekDone_.Set();
    if (triggerInMainThread_ && !IsMainThread())
        CallInMainThread([this] { FileOpenStep(); });
    else
        FileOpenStep();
    surface_->SetResizeHandler(
        [this](int width, int height) { requests_.Post(DisplayRequest::Resized, width, height); });
    playThreadFinished_.Reset();
    eventThreadFinished_.Reset();
    eventThread_ = std::thread([this] { EventThread(); });
    playThread_ = std::thread([this] { PlayThread(); });
    return true;
}

void Player::FileOpenStep()
{
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        ResetConverter(hookConverter_);
    }
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        ResetConverter(snapshotConverter_);
    }
    FileOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        handler = onFileOpen_;
    }
    if (handler) {
        const std::int64_t duration = playback_->ImageSequence() ? 0 : playback_->Duration();
        const bool video = playback_->HasVideo() && playback_->VideoWidth() > 0;
        int width = screenWidth_, height = screenHeight_;
        handler(*this, duration, video ? playback_->VideoWidth() : -1, video ? playback_->VideoHeight() : -1,
                width, height);
        SetScreenSize(width, height);
    }
    if (surface_ != nullSurface_.get() && (screenWidth_ == 0 || screenHeight_ == 0) &&
        surface_->AreaWidth() > 0 && surface_->AreaHeight() > 0)
        SetScreenSize(surface_->AreaWidth(), surface_->AreaHeight());
}

void Player::ClosePlayback()
{
    if (!playback_)
        return;
    probe_.CloseFile();
    playback_->Close();
    lastStatistics_ = playback_->TakeStatistics();
    playback_.reset();
    surface_->SetResizeHandler(nullptr);
    surface_->Close();
    playbackOpen_ = false;
    position_ = -1;
    {
        std::lock_guard<std::mutex> lock(reportMutex_);
        positionReported_ = false;
    }
    seekDone_.Set();
    seeking_ = false;
}

void Player::Stop(bool wait)
{
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (playback_) {
            if (playback_->Paused())
                playback_->TogglePause();
            requests_.Post(DisplayRequest::Quit);
        }
    }
    if (!wait)
        return;
    // The play thread closes the file. Should it not get to the quit request (a read blocked in the
    // container keeps the close waiting), the file is closed from here after about ten attempts.
    int attempts = 1;
    for (;;) {
        if (playThreadFinished_.Wait(std::chrono::milliseconds(100)))
            break;
        if (IsMainThread())
            PumpMessages();
        if (!HasPlayback())
            break;
        // Up to 100 ms for the lock, by polling: the thread checker cannot see a timed lock taken through
        // the steady clock and would take the unlock for a fault.
        std::unique_lock<std::timed_mutex> lock(playerLock_, std::try_to_lock);
        for (int poll = 0; poll < 20 && !lock.owns_lock(); ++poll) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lock.try_lock();
        }
        if (!lock.owns_lock())
            continue;
        ++attempts;
        if (attempts <= 10 || (attempts <= 20 && playback_ && !playback_->ReadInProgress())) {
            requests_.Post(DisplayRequest::Quit);
            continue;
        }
        ClosePlayback();
        break;
    }
    JoinThreads();
}

void Player::JoinThreads()
{
    // The threads deliver their last events through the main thread, so it keeps serving while it waits.
    WaitServing([this] { return playThreadFinished_.IsSet() && eventThreadFinished_.IsSet(); }, kPoll);
    if (playThread_.joinable())
        playThread_.join();
    if (eventThread_.joinable())
        eventThread_.join();
}

void Player::Pause()
{
    if (!seekDone_.Wait(std::chrono::milliseconds(250)))
        seekDone_.Set();
    bool video;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_ || playback_->Paused())
            return;
        video = playback_->HasVideo();
    }
    if (video && !pictureReady_.Wait(std::chrono::milliseconds(250)))
        pictureReady_.Set();
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_ || playback_->Paused())
            return;
        playback_->TogglePause();
    }
    ReportState(PlayState::Pause);
}

void Player::Resume()
{
    if (!seekDone_.Wait(std::chrono::milliseconds(250)))
        seekDone_.Set();
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_ || !playback_->Paused())
            return;
        playback_->TogglePause();
    }
    ReportState(PlayState::Resume);
}

std::optional<bool> Player::RequestSeek(std::int64_t position, std::int64_t relative, int flags)
{
    if (!playback_->RequestSeek(position, relative, flags))
        return std::nullopt;
    seeking_ = true;
    return playback_->HasVideo();
}

void Player::WaitForSeek(bool video)
{
    WaitServing([this] { return seekDone_.IsSet() || !HasPlayback(); }, std::chrono::milliseconds(100));
    // The picture of the new position, not one the end of the input or an earlier seek let through.
    if (video)
        WaitServing([this] { return (pictureReady_.IsSet() && !seeking_) || !HasPlayback(); },
                    std::chrono::milliseconds(100));
}

void Player::Seek(int flags, bool wait, std::int64_t target)
{
    std::optional<bool> video;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_)
            return;
        std::int64_t position, relative;
        if ((flags & kSeekByte) != 0) {
            position = target;
            relative = 0;
        } else {
            const AVFormatContext* container = playback_->Container();
            position = target;
            if (container->duration != AV_NOPTS_VALUE)
                position = std::min(position, container->duration);
            if (container->start_time != AV_NOPTS_VALUE)
                position += container->start_time;
            relative = target <= 0 ? 1 : 0;
        }
        video = RequestSeek(position, relative, flags);
    }
    if (wait && video.has_value())
        WaitForSeek(*video);
}

void Player::SeekRelative(int flags, bool wait, double seconds)
{
    std::optional<bool> video;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_)
            return;
        std::int64_t position, relative;
        if ((flags & kSeekByte) != 0) {
            const std::int64_t bitRate = playback_->BitRate();
            const double increment = seconds * (bitRate != 0 ? bitRate / 8.0 : 180000.0);
            position = playback_->BytePosition() + std::llround(increment);
            relative = std::llround(increment);
        } else {
            position = std::llround((playback_->MasterClock() + seconds) * 1000000.0);
            relative = std::llround(seconds * 1000000.0);
        }
        video = RequestSeek(position, relative, flags);
    }
    if (wait && video.has_value())
        WaitForSeek(*video);
}

void Player::CollectStatistics(bool on)
{
    collectStatistics_ = on;
    std::lock_guard<std::timed_mutex> lock(playerLock_);
    if (playback_)
        playback_->CollectStatistics(on);
}

Playback::Statistics Player::TakeStatistics()
{
    std::lock_guard<std::timed_mutex> lock(playerLock_);
    if (playback_)
        return playback_->TakeStatistics();
    return std::move(lastStatistics_);
}

} // namespace varno
