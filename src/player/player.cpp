/*
 * Runs the player's requests on a control thread of its own. Open and Stop only post a numbered
 * request under controlMutex_; the control thread takes the latest one, closes the current
 * Playback and, unless a newer request has arrived by then, opens the next. A successful open
 * loads a separate MediaProbe, publishes the Playback under playerLock_, posts the file-open event
 * and starts the play thread. Pause, Resume, the seeks and the statistics calls take playerLock_
 * and forward to the published Playback. Because the serial check comes both before and after the
 * slow steps, a replaced open is dropped quietly.
 */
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

// How often an open in progress looks for a newer request.
constexpr auto kOpenPoll = std::chrono::milliseconds(2);
// A waiting seek gives up after this long (a file that stops delivering).
constexpr auto kLongestSeekWait = std::chrono::seconds(10);

// The factory used when PlayerDevices gives none; AudioDriver::Default becomes an empty driver
// name.
std::unique_ptr<SoundOutput> MakeSoundCard(AudioDriver driver)
{
    return std::make_unique<SdlSoundOutput>(AudioDriverName(driver));
}

} // namespace

// Maps the driver to the name handed to the sound output; Default and any value outside the switch
// give "".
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

// surface_ starts on the null surface so Surface() always has a target. The control thread starts
// in the body, after every member it uses has been constructed.
Player::Player(PlayerDevices devices)
    : clock_(devices.TimeSource != nullptr ? devices.TimeSource : &DefaultClock()),
      makeSound_(devices.MakeSoundOutput ? std::move(devices.MakeSoundOutput) : MakeSoundCard),
      nullSurface_(std::make_unique<NullDisplaySurface>()), probe_(std::make_shared<MediaProbe>())
{
    surface_ = nullSurface_.get();
    events_ = std::make_shared<EventBox>();
    events_->Owner = this;
    controlThread_ = std::thread([this] { ControlThread(); });
}

// The handlers are cleared first, so events still queued during shutdown reach no handler.
// Stop(true) then waits for the close to finish. quitting_ then lets the control thread leave its
// loop, because no request is left. Owner is cleared under OwnerMutex last, so later main-thread
// deliveries find no player.
Player::~Player()
{
    {
        std::lock_guard<std::mutex> lock(handlerMutex_);
        onFileOpen_ = nullptr;
        onOpenFailed_ = nullptr;
        onPosition_ = nullptr;
        onState_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        onHook_ = nullptr;
        onPlanarHook_ = nullptr;
    }
    Stop(true);
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        quitting_ = true;
    }
    controlChanged_.notify_all();
    controlThread_.join();
    std::lock_guard<std::mutex> lock(events_->OwnerMutex);
    events_->Owner = nullptr;
}

void Player::SetAspectRatio(float value)
{
    // exchange returns the old value, so a Reopen is posted only for a real change while a file is
    // open.
    if (aspectRatio_.exchange(value) != value && HasPlayback())
        requests_.Post(DisplayRequest::Reopen);
}

void Player::SetAudioVolume(int value)
{
    // For example, 200 becomes kMaxAudioVolume and -5 becomes 0.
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

void Player::SetOnOpenFailed(OpenFailedHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex_);
    onOpenFailed_ = std::move(handler);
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

void Player::SetOnPlanarHook(PlanarPictureHookHandler handler)
{
    std::lock_guard<std::mutex> lock(hookMutex_);
    onPlanarHook_ = std::move(handler);
}

bool Player::LibrariesLoaded() const
{
    return LoaderInstance().AllLoaded(kPlayerLibraries);
}

bool Player::LoadLibraries(const std::string&)
{
    if (LoaderInstance().LoadLibrarySet(kPlayerLibraries))
        return true;
    // The loader's error is stored for LastErrMsg without being logged.
    Fail(LoaderInstance().LastError(), false);
    return false;
}

std::string Player::LastErrMsg() const
{
    std::lock_guard<std::mutex> lock(errorMutex_);
    return lastError_;
}

// The message is logged before it is stored, and it is stored under errorMutex_ so LastErrMsg
// never reads a half-written string.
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

// Each call raises the serial by one and overwrites pendingOpen_, so only the latest open
// survives. A stop passes nullopt, which also drops a pending open. For example, Open gives serial
// 1; a Stop before the control thread wakes gives serial 2 with no pending open, so the file is
// never opened.
std::uint64_t Player::Request(std::optional<OpenRequest> open)
{
    std::uint64_t serial;
    {
        std::lock_guard<std::mutex> lock(controlMutex_);
        if (open)
            state_ = PlayState::Opening;
        pendingOpen_ = std::move(open);
        serial = ++requestSerial_;
        latestRequest_ = serial;
    }
    controlChanged_.notify_all();
    return serial;
}

// True as soon as any newer request is posted or the player is quitting.
bool Player::Superseded(std::uint64_t serial)
{
    std::lock_guard<std::mutex> lock(controlMutex_);
    return requestSerial_ != serial || quitting_;
}

void Player::WaitForRequest(std::uint64_t serial)
{
    std::unique_lock<std::mutex> lock(controlMutex_);
    // doneSerial_ only ever takes the serial the control thread has just carried out, so >= also
    // ends the wait when a newer request finished in its place.
    controlChanged_.wait(lock, [&] { return doneSerial_ >= serial; });
}

bool Player::Open(const std::string& fileName, DisplaySurface* surface, bool openPaused)
{
    // The events of this open are posted from the player's threads: the main thread's wake-up channel is
    // readied here, on the main thread, before the first of them.
    PrepareMainThreadWakeUp();
    if (!LibrariesLoaded()) {
        Fail("libav or libsdl not loaded.", true);
        return false;
    }
    OpenRequest request;
    request.Surface = surface;
    PlaybackSettings& settings = request.Settings;
    settings.FileName = fileName;
    settings.DisableAudio = disableAudio_;
    settings.DisableDisplay = disableDisplay_;
    // Disabling the display also disables video decoding.
    settings.DisableVideo = disableVideo_ || disableDisplay_;
    settings.FrameWidth = frameWidth_;
    settings.FrameHeight = frameHeight_;
    settings.OpenPaused = openPaused;
    settings.Additions = additions_;
    fileName_ = fileName;
    Request(std::move(request));
    return true;
}

void Player::Stop(bool wait)
{
    const std::uint64_t serial = Request(std::nullopt);
    if (!wait)
        return;
    WaitForRequest(serial);
    // probe_ belongs to the main thread, so it is replaced only there; a stop that waits on
    // another thread keeps the old description.
    if (IsMainThread())
        probe_ = std::make_shared<MediaProbe>();
}

void Player::ControlThread()
{
    std::unique_lock<std::mutex> lock(controlMutex_);
    for (;;) {
        // The loop leaves only when quitting and every request has been carried out; serials
        // posted in between are skipped, and only the latest is handled.
        controlChanged_.wait(lock, [this] { return quitting_ || doneSerial_ != requestSerial_; });
        if (doneSerial_ == requestSerial_)
            break;
        const std::uint64_t serial = requestSerial_;
        std::optional<OpenRequest> open = std::move(pendingOpen_);
        pendingOpen_.reset();
        lock.unlock();
        // Passing whether an open follows keeps the state at Opening instead of briefly reporting
        // Stop.
        CloseCurrent(open.has_value());
        if (open && !Superseded(serial))
            OpenNow(*open, serial);
        lock.lock();
        // A stop that closed nothing (an open dropped before it began) still ends in the stopped state.
        if (!open && requestSerial_ == serial)
            state_ = PlayState::Stop;
        // This is set even when the request was superseded meanwhile; the loop then runs again for
        // the newer serial.
        doneSerial_ = serial;
        controlChanged_.notify_all();
    }
}

void Player::OpenNow(const OpenRequest& request, std::uint64_t serial)
{
    // Picture conversion state and the state-ordering flags are reset under their own mutexes,
    // because the video thread and the snapshot calls use them.
    surface_ = request.Surface != nullptr ? request.Surface : nullSurface_.get();
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        ResetConverter(hookConverter_);
    }
    {
        std::lock_guard<std::mutex> lock(snapshotMutex_);
        ResetConverter(snapshotConverter_);
    }
    {
        std::lock_guard<std::mutex> lock(stateOrderMutex_);
        playReported_ = false;
        pauseWaitingForPlay_ = false;
    }
    requests_.Clear();
    auto playback = std::make_shared<Playback>(static_cast<PlaybackHost&>(*this), request.Settings);
    playback->CollectStatistics(collectStatistics_);
    std::string error;
    Playback& opening = *playback;
    const bool opened = playback->Start(
        [&](const std::function<bool()>& done) {
            // Start calls this while it waits. Every 2 ms it checks for a newer request and aborts
            // the open if one arrived.
            while (!done()) {
                if (Superseded(serial))
                    opening.Abort();
                std::this_thread::sleep_for(kOpenPoll);
            }
        },
        error);
    // A superseded open is closed without an event or a state change, so the newer request decides
    // what is reported.
    if (Superseded(serial)) {
        playback->Close();
        return;
    }
    if (!opened) {
        // Only this one error text is logged; every other open error is only stored.
        Fail(error, error == "SDL_CreateThread() failed.");
        {
            // Unless a newer open has made the state Opening again meanwhile.
            std::lock_guard<std::mutex> lock(controlMutex_);
            if (requestSerial_ == serial)
                state_ = PlayState::Stop;
        }
        PlayerEvent failed;
        failed.Kind = PlayerEventKind::OpenFailed;
        failed.Request = serial;
        failed.Message = error;
        PostEvent(std::move(failed));
        return;
    }
    // The host's description of the file reads a container of its own: the read thread may add streams
    // to the playing one at any time.
    auto probe = std::make_shared<MediaProbe>();
    // The stop check lets a superseded open cut the probe's loading short.
    probe->SetStopCheck([this, serial] { return Superseded(serial); });
    try {
        probe->LoadFile(request.Settings.FileName);
    } catch (const std::exception& failure) {
        // A probe failure is only logged: the file-open event still goes out with whatever the
        // probe holds.
        Log(LogLevel::Error, failure.what());
    }
    probe->SetStopCheck(nullptr);

    PlayerEvent event;
    event.Kind = PlayerEventKind::FileOpen;
    event.Request = serial;
    // The event's Position carries the duration, and it is 0 for an image sequence.
    event.Position = playback->ImageSequence() ? 0 : playback->Duration();
    if (playback->HasVideo() && playback->VideoWidth() > 0) {
        event.Width = playback->VideoWidth();
        event.Height = playback->VideoHeight();
    }
    event.Probe = std::move(probe);
    {
        // Publishing under playerLock_ makes the file visible to Pause, Seek and the statistics
        // calls; playbackOpen_ lets HasPlayback read it without the lock.
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        playback_ = std::move(playback);
        playbackOpen_ = true;
    }
    surface_->SetResizeHandler(
        [this](int width, int height) { requests_.Post(DisplayRequest::Resized, width, height); });
    PostEvent(std::move(event));
    // The play thread starts only after the event is posted; CloseCurrent joins it.
    playThread_ = std::thread([this] { PlayThread(); });
}

void Player::CloseCurrent(bool reopening)
{
    std::shared_ptr<Playback> playback;
    {
        // Taking the Playback out first makes concurrent Pause and Seek calls find no file while
        // it is being closed.
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        playback = std::move(playback_);
        playbackOpen_ = false;
    }
    requests_.Post(DisplayRequest::Quit);
    // The Quit request ends the play thread, and Clear then drops requests left behind for the
    // next file.
    if (playThread_.joinable())
        playThread_.join();
    requests_.Clear();
    // With nothing open, no Stop state is pushed here; ControlThread sets it for a bare stop.
    if (!playback)
        return;
    playback->Close();
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        // The closed file's statistics are kept so TakeStatistics still returns them after the
        // close.
        lastStatistics_ = playback->TakeStatistics();
    }
    playback.reset();
    surface_->SetResizeHandler(nullptr);
    surface_->Close();
    position_ = -1;
    {
        std::lock_guard<std::mutex> lock(reportMutex_);
        positionReported_ = false;
    }
    PushState(PlayState::Stop, !reopening);
}

void Player::Pause()
{
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        // Checking Paused under the lock makes a repeated Pause do nothing and report nothing; the
        // report happens after the lock is released.
        if (!playback_ || playback_->Paused())
            return;
        playback_->TogglePause();
    }
    ReportState(PlayState::Pause);
}

void Player::Resume()
{
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_ || !playback_->Paused())
            return;
        playback_->TogglePause();
    }
    ReportState(PlayState::Resume);
}

void Player::Seek(int flags, bool wait, std::int64_t target)
{
    std::shared_ptr<Playback> playback;
    int serial;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_)
            return;
        std::int64_t position, relative;
        // A byte seek passes the target through; a time seek is capped at the duration and moved
        // by the container's start time. For example, a target of 5,000,000 with start_time
        // 1,000,000 asks for 6,000,000. relative is 1 for a target at or before the start and 0
        // otherwise.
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
        serial = playback_->RequestSeek(position, relative, flags & (kSeekBackward | kSeekByte | kSeekAny),
                                        (flags & kSeekExact) != 0);
        // The shared_ptr copy keeps the Playback alive for the wait, which runs without
        // playerLock_ even if a close drops playback_ meanwhile.
        playback = playback_;
    }
    if (wait)
        playback->WaitForSeek(serial, kLongestSeekWait);
}

bool Player::Seeking()
{
    std::lock_guard<std::timed_mutex> lock(playerLock_);
    return playback_ && playback_->SeekInProgress();
}

void Player::SeekRelative(int flags, bool wait, double seconds)
{
    std::shared_ptr<Playback> playback;
    int serial;
    {
        std::lock_guard<std::timed_mutex> lock(playerLock_);
        if (!playback_)
            return;
        std::int64_t position, relative;
        if ((flags & kSeekByte) != 0) {
            const std::int64_t bitRate = playback_->BitRate();
            // Without a bit rate, 180000 bytes per second is assumed. For example, 2 seconds at
            // 1,600,000 bit/s is 400,000 bytes.
            const double increment = seconds * (bitRate != 0 ? bitRate / 8.0 : 180000.0);
            position = playback_->BytePosition() + std::llround(increment);
            relative = std::llround(increment);
        } else {
            // MasterClock is in seconds. For example, a clock of 12.5 with 3 seconds added gives
            // 15,500,000 microseconds.
            position = std::llround((playback_->MasterClock() + seconds) * 1000000.0);
            relative = std::llround(seconds * 1000000.0);
        }
        serial = playback_->RequestSeek(position, relative, flags & (kSeekBackward | kSeekByte | kSeekAny),
                                        (flags & kSeekExact) != 0);
        playback = playback_;
    }
    if (wait)
        playback->WaitForSeek(serial, kLongestSeekWait);
}

void Player::CollectStatistics(bool on)
{
    // Stored before the lock is taken, so an open in progress applies the setting when it creates
    // its Playback.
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
    // After a close, this hands over what CloseCurrent stored.
    return std::move(lastStatistics_);
}

} // namespace varno
