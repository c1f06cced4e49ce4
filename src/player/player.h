// The preview player: given a file and a display surface (the host's panel), it decodes audio and video,
// shows the pictures on the surface, plays the sound, and reports the file's duration and picture size,
// the play position and its state changes through events. A per-picture hook hands every decoded
// picture to the host as a 24-bit bitmap that the host may draw on before it is shown.
//
// No call blocks the caller's thread on the player's work except the waiting ones (Stop(true), a waiting
// Seek), and no wait handles the caller's events: opening and closing run on the player's own control
// thread, and the events reach the main thread by value, posted to its queue. A handler may therefore
// call any of the player's functions, Stop(true) included. Only the picture hook runs on the video thread
// and must not wait for the main thread.
#pragma once

#include "devices/clock.h"
#include "devices/display_surface.h"
#include "devices/sound_output.h"
#include "media/base_component.h"
#include "media/bitmap.h"
#include "media/bitmap_converter.h"
#include "media/picture_planes.h"
#include "player/display_requests.h"
#include "player/event_ring.h"
#include "player/playback.h"
#include "player/playback_host.h"
#include "player/player_types.h"
#include "probe/media_probe.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace varno {

class Player;

// `duration` in microseconds (-1 unknown, 0 for an image sequence); the picture size is -1 x -1 without
// video; the handler may set the display size, which the player applies when the handler returns.
using FileOpenHandler = std::function<void(Player& sender, std::int64_t duration, int frameWidth,
                                           int frameHeight, int& screenWidth, int& screenHeight)>;
// Microseconds since the file's start time.
using PositionHandler = std::function<void(Player& sender, std::int64_t pts)>;
using StateHandler = std::function<void(Player& sender, PlayState state)>;
// The open asked for last failed; `message` is LastErrMsg's text.
using OpenFailedHandler = std::function<void(Player& sender, const std::string& message)>;
// On the video thread, with the bitmap's canvas locked; what the handler draws is shown.
using PictureHookHandler = std::function<void(Player& sender, Bitmap& picture, std::int64_t pts)>;
// On the video thread before the picture hook, with the picture's own planes (YUV 4:2:0) to draw on in
// place; returns whether the picture hook is still to see this picture as a bitmap.
using PlanarPictureHookHandler =
    std::function<bool(Player& sender, PicturePlanes& picture, std::int64_t pts)>;

// Where the player's sound goes and what time it keeps; the defaults are the sound card and the
// machine's clock.
struct PlayerDevices
{
    Clock* TimeSource = nullptr;
    std::function<std::unique_ptr<SoundOutput>(AudioDriver driver)> MakeSoundOutput;
};

class Player : public MediaComponent, private PlaybackHost
{
public:
    explicit Player(PlayerDevices devices = {});
    // Clears the handlers and stops with waiting.
    ~Player() override;

    // Properties.
    float AspectRatio() const override { return aspectRatio_; }
    // A new value while a file is open fits the picture again.
    void SetAspectRatio(float value);
    AudioDriver SoundDriver() const { return audioDriver_; }
    void SetSoundDriver(AudioDriver value) { audioDriver_ = value; }
    VideoDriver DisplayDriver() const { return videoDriver_; }
    void SetDisplayDriver(VideoDriver value) { videoDriver_ = value; }
    int AudioVolume() const { return volume_; }
    void SetAudioVolume(int value); // clamped to 0..128
    bool Mute() const { return mute_; }
    void SetMute(bool value) { mute_ = value; }
    bool DisableAudio() const { return disableAudio_; }
    void SetDisableAudio(bool value) { disableAudio_ = value; }
    bool DisableVideo() const { return disableVideo_; }
    void SetDisableVideo(bool value) { disableVideo_ = value; }
    bool DisableDisplay() const { return disableDisplay_; }
    void SetDisableDisplay(bool value) { disableDisplay_ = value; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    void SetFrameSize(int width, int height);
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height) override;
    // Taken at the next Open.
    const PictureAdditions& Additions() const { return additions_; }
    void SetAdditions(PictureAdditions value) { additions_ = std::move(value); }
    bool Hook() const { return hook_; }
    void SetHook(bool value) { hook_ = value; }
    // Kept for the hosts' settings: the events always reach the main thread, posted by value.
    bool TriggerEventInMainThread() const { return true; }
    void SetTriggerEventInMainThread(bool) {}

    // The handlers run on the main thread, from its event queue (PumpMessages without Qt).
    void SetOnFileOpen(FileOpenHandler handler);
    void SetOnOpenFailed(OpenFailedHandler handler);
    void SetOnPosition(PositionHandler handler);
    void SetOnState(StateHandler handler);
    void SetOnHook(PictureHookHandler handler);
    void SetOnPlanarHook(PlanarPictureHookHandler handler);

    bool LibrariesLoaded() const;
    bool LoadLibraries(const std::string& folder);

    // Asks to open `fileName` and play it (or show its first pictures and pause, with `openPaused`) and
    // returns at once: the state is Opening until the file-open event (then Play) or the open-failed
    // event (then Stop, LastErrMsg() set) arrives. An open or a stop asked for meanwhile replaces this
    // one (the latest request wins; a replaced open reports nothing). `surface` is the host's display;
    // without one the pictures go nowhere; it must outlive the open file. False only when the libraries
    // are not loaded (LastErrMsg() set).
    bool Open(const std::string& fileName, DisplaySurface* surface, bool openPaused);
    // Closes the open file (and drops an open still in progress); with `wait` returns once every thread
    // of it has ended. Never from the picture hook.
    void Stop(bool wait);
    // Neither waits.
    void Pause();
    void Resume();
    // `flags`: kSeekBackward, kSeekByte, kSeekAny, kSeekExact. `target` in microseconds from the file's
    // start (a byte position with kSeekByte). A seek while paused is always exact: it shows the picture
    // at the target, whatever the timing. A newer seek replaces one not yet carried out. With `wait`
    // returns once the seek is complete: the picture of the new position is on screen (a picture from
    // before the seek never completes it), or the seek failed, or no picture is to come.
    void Seek(int flags, bool wait, std::int64_t target);
    void SeekRelative(int flags, bool wait, double seconds);
    // Whether the latest seek asked for is still on its way: its picture is not yet on screen, and it has
    // neither failed nor found that no picture is to come. A seek asked for meanwhile starts over from
    // the key frame, so one that only has to land is best left to it.
    bool Seeking();

    // The picture on screen (also while paused), as a bitmap the player owns and overwrites on the next
    // call; empty (0 x 0) without video. `pts` in microseconds since the file's start, -1 without one.
    const Bitmap& CurrentFrame();
    const Bitmap& CurrentFrameEx(std::int64_t& pts);
    // The time of the picture on screen in microseconds since the file's start, without its pixels; -1
    // without one.
    std::int64_t ShownPictureTime();

    std::int64_t Position() const { return position_; }
    PlayState State() const { return state_; }
    std::string LastErrMsg() const;
    const std::string& FileName() const { return fileName_; }
    // The open file's description, for the main thread: it describes the file from its file-open event
    // until it is stopped (a copy of its own, so the reading of the file never changes it underneath).
    MediaProbe& Probe() { return *probe_; }

    // For measurements: pictures shown and dropped and the video-to-audio gaps since the last call.
    void CollectStatistics(bool on);
    Playback::Statistics TakeStatistics();

private:
    struct OpenRequest
    {
        PlaybackSettings Settings;
        DisplaySurface* Surface = nullptr;
    };
    // The pending events and who receives them; the main thread's deliveries hold it, so they find the
    // owner gone rather than a destroyed player.
    struct EventBox
    {
        EventRing Ring;
        std::mutex OwnerMutex;
        Player* Owner = nullptr;
    };

    // PlaybackHost
    Clock& TimeSource() override { return *clock_; }
    std::unique_ptr<SoundOutput> MakeSoundOutput() override;
    DisplaySurface& Surface() override { return *surface_; }
    int Volume() const override { return volume_; }
    bool Muted() const override { return mute_; }
    void ScreenSize(int& width, int& height) const override;
    void ReportState(PlayState state) override;
    void UpdatePosition(std::int64_t position) override;
    void ForgetReportedPosition(std::int64_t position) override;
    bool HookActive() const override;
    void HookPicture(AVFrame& picture, std::int64_t pts) override;
    // The planar hook's stage, under hookMutex_: true when the picture is still to go to the bitmap hook.
    bool HookPlanes(AVFrame& picture, std::int64_t pts);
    void PostDisplayRequest(DisplayRequest request, int width, int height) override;
    void Log(LogLevel level, const std::string& message) override;

    void Fail(const std::string& message, bool log);
    // `changeState`: false while a newer open is on its way (the state stays Opening).
    void PushState(PlayState state, bool changeState = true);
    void PostEvent(PlayerEvent event);
    static void DeliverEvents(const std::shared_ptr<EventBox>& box);
    void Deliver(const PlayerEvent& event);
    void FileOpened(const PlayerEvent& event);
    // Moves the request serial on (every Open and Stop does); the control thread carries out the latest.
    std::uint64_t Request(std::optional<OpenRequest> open);
    bool Superseded(std::uint64_t serial);
    void WaitForRequest(std::uint64_t serial);

    // The control thread: closes and opens files, one request at a time.
    void ControlThread();
    void OpenNow(const OpenRequest& request, std::uint64_t serial);
    // `reopening`: a newer open follows at once.
    void CloseCurrent(bool reopening);
    void PlayThread();
    bool HasPlayback() const { return playbackOpen_; }

    Clock* clock_;
    std::function<std::unique_ptr<SoundOutput>(AudioDriver)> makeSound_;
    DisplaySurface* surface_ = nullptr; // the control thread's, while no file is open
    std::unique_ptr<DisplaySurface> nullSurface_;

    std::atomic<float> aspectRatio_{0};
    std::atomic<AudioDriver> audioDriver_{AudioDriver::Default};
    VideoDriver videoDriver_ = VideoDriver::Default;
    std::atomic<int> volume_{kMaxAudioVolume};
    std::atomic<bool> mute_{false};
    bool disableAudio_ = false;
    bool disableVideo_ = false;
    bool disableDisplay_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::atomic<int> screenWidth_{0};
    std::atomic<int> screenHeight_{0};
    std::atomic<bool> hook_{false};
    PictureAdditions additions_; // the main thread's

    mutable std::mutex handlerMutex_;
    FileOpenHandler onFileOpen_;
    OpenFailedHandler onOpenFailed_;
    PositionHandler onPosition_;
    StateHandler onState_;
    PictureHookHandler onHook_;
    PlanarPictureHookHandler onPlanarHook_;

    // Requests for the control thread, under controlMutex_: the open asked for last, the serial of the
    // latest request and of the latest one carried out.
    std::mutex controlMutex_;
    std::condition_variable controlChanged_;
    std::optional<OpenRequest> pendingOpen_;
    std::uint64_t requestSerial_ = 0;
    std::uint64_t doneSerial_ = 0;
    bool quitting_ = false;
    std::atomic<std::uint64_t> latestRequest_{0}; // for the main thread's deliveries
    std::thread controlThread_;

    std::timed_mutex playerLock_;
    std::shared_ptr<Playback> playback_;
    std::atomic<bool> playbackOpen_{false};
    std::string fileName_;
    std::shared_ptr<MediaProbe> probe_; // the main thread's

    std::shared_ptr<EventBox> events_;
    DisplayRequests requests_;
    std::thread playThread_; // the control thread's

    std::atomic<std::int64_t> position_{-1};
    std::atomic<PlayState> state_{PlayState::Stop};
    std::mutex stateOrderMutex_;
    bool playReported_ = false;
    bool pauseWaitingForPlay_ = false;
    std::mutex reportMutex_;
    bool positionReported_ = false;
    std::int64_t reportedPosition_ = 0;
    mutable std::mutex errorMutex_;
    std::string lastError_;

    std::mutex hookMutex_; // the hook converter, on the video thread
    BitmapConverter hookConverter_;
    std::mutex snapshotMutex_;
    BitmapConverter snapshotConverter_;
    std::atomic<bool> collectStatistics_{false};
    Playback::Statistics lastStatistics_; // under playerLock_
};

} // namespace varno
