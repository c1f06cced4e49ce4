// The preview player: given a file and a display surface (the host's panel), it decodes audio and video,
// shows the pictures on the surface, plays the sound, and reports the file's duration and picture size,
// the play position and its state changes through events. A per-picture hook hands every decoded
// picture to the host as a 24-bit bitmap that the host may draw on before it is shown.
#pragma once

#include "devices/clock.h"
#include "devices/display_surface.h"
#include "devices/sound_output.h"
#include "media/base_component.h"
#include "media/bitmap.h"
#include "media/bitmap_converter.h"
#include "player/display_requests.h"
#include "player/event_ring.h"
#include "player/playback.h"
#include "player/playback_host.h"
#include "player/player_types.h"
#include "probe/media_probe.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace varno {

class Player;

// `duration` in microseconds (-1 unknown, 0 for an image sequence); the picture size is -1 x -1 without
// video; the handler may set the display size.
using FileOpenHandler = std::function<void(Player& sender, std::int64_t duration, int frameWidth,
                                           int frameHeight, int& screenWidth, int& screenHeight)>;
// Microseconds since the file's start time.
using PositionHandler = std::function<void(Player& sender, std::int64_t pts)>;
using StateHandler = std::function<void(Player& sender, PlayState state)>;
// On the video thread, with the bitmap's canvas locked; what the handler draws is shown.
using PictureHookHandler = std::function<void(Player& sender, Bitmap& picture, std::int64_t pts)>;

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
    bool Hook() const { return hook_; }
    void SetHook(bool value) { hook_ = value; }
    bool TriggerEventInMainThread() const { return triggerInMainThread_; }
    void SetTriggerEventInMainThread(bool value) { triggerInMainThread_ = value; }

    void SetOnFileOpen(FileOpenHandler handler);
    void SetOnPosition(PositionHandler handler);
    void SetOnState(StateHandler handler);
    void SetOnHook(PictureHookHandler handler);

    bool LibrariesLoaded() const;
    bool LoadLibraries(const std::string& folder);

    // Opens `fileName` and starts playing it (or shows its first pictures and pauses, with
    // `openPaused`). `surface` is the host's display; without one the pictures go nowhere. The surface
    // must outlive the open file. False with LastErrMsg() set when the file cannot be played.
    bool Open(const std::string& fileName, DisplaySurface* surface, bool openPaused);
    // Closes the open file; with `wait` returns once every thread of it has ended.
    void Stop(bool wait);
    void Pause();
    void Resume();
    // `flags`: kSeekBackward, kSeekByte, kSeekAny. `target` in microseconds from the file's start (a byte
    // position with kSeekByte). With `wait` returns once the picture of the new position is queued.
    void Seek(int flags, bool wait, std::int64_t target);
    void SeekRelative(int flags, bool wait, double seconds);

    // The picture shown (or about to be shown), as a bitmap the player owns and overwrites on the next
    // call; empty (0 x 0) without video. `pts` in microseconds since the file's start, -1 without one.
    const Bitmap& CurrentFrame();
    const Bitmap& CurrentFrameEx(std::int64_t& pts);

    std::int64_t Position() const { return position_; }
    PlayState State() const { return state_; }
    std::string LastErrMsg() const;
    const std::string& FileName() const { return fileName_; }
    MediaProbe& Probe() { return probe_; }

    // For measurements: pictures shown and dropped and the video-to-audio gaps since the last call.
    void CollectStatistics(bool on);
    Playback::Statistics TakeStatistics();

private:
    // PlaybackHost
    Clock& TimeSource() override { return *clock_; }
    std::unique_ptr<SoundOutput> MakeSoundOutput() override;
    DisplaySurface& Surface() override { return *surface_; }
    int Volume() const override { return volume_; }
    bool Muted() const override { return mute_; }
    void ScreenSize(int& width, int& height) const override;
    ManualResetEvent& SeekDone() override { return seekDone_; }
    ManualResetEvent& PictureReady() override { return pictureReady_; }
    void ReportState(PlayState state) override;
    void PushState(PlayState state);
    void UpdatePosition(std::int64_t position) override;
    void ForgetReportedPosition(std::int64_t position) override;
    void SeekingDone() override { seeking_ = false; }
    bool HookActive() const override;
    void HookPicture(AVFrame& picture, std::int64_t pts) override;
    void PostDisplayRequest(DisplayRequest request, int width, int height) override;
    void Log(LogLevel level, const std::string& message) override;

    void Fail(const std::string& message, bool log);
    // Under playerLock_: asks for the seek; whether the file has video, or nothing when another seek
    // is still pending.
    std::optional<bool> RequestSeek(std::int64_t position, std::int64_t relative, int flags);
    void WaitForSeek(bool video);
    void FileOpenStep();
    void PlayThread();
    void EventThread();
    void Deliver(const PlayerEvent& event);
    // Under playerLock_.
    void ClosePlayback();
    // Waits for `done`, serving the main thread's calls meanwhile when on it.
    void WaitServing(const std::function<bool()>& done, std::chrono::milliseconds poll);
    void JoinThreads();
    bool HasPlayback() const { return playbackOpen_; }

    Clock* clock_;
    std::function<std::unique_ptr<SoundOutput>(AudioDriver)> makeSound_;
    DisplaySurface* surface_ = nullptr;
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
    std::atomic<bool> triggerInMainThread_{true};

    mutable std::mutex handlerMutex_;
    FileOpenHandler onFileOpen_;
    PositionHandler onPosition_;
    StateHandler onState_;
    PictureHookHandler onHook_;

    std::timed_mutex playerLock_;
    std::unique_ptr<Playback> playback_;
    std::atomic<bool> playbackOpen_{false};
    std::string fileName_;
    MediaProbe probe_;

    ManualResetEvent seekDone_{true};
    ManualResetEvent pictureReady_{true};
    ManualResetEvent playThreadFinished_{true};
    ManualResetEvent eventThreadFinished_{true};
    std::atomic<bool> seeking_{false};
    EventRing events_;
    DisplayRequests requests_;
    std::thread playThread_;
    std::thread eventThread_;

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
    Bitmap emptyBitmap_;
    std::atomic<bool> collectStatistics_{false};
    Playback::Statistics lastStatistics_;
};

} // namespace varno
