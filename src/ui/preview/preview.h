// The preview the windows share: the main window and the trim, crop and effect dialogs each show it in
// turn. It owns the player, hands every decoded picture to the job's layers (one snapshot, swapped whole
// by the window), rewinds to the start at the end of the file and keeps the window's seek bar in step with
// the playback; each window keeps only its own buttons and labels. Pictures reach the window's display
// surface from the player's thread, also when a change of the layers is drawn again on the paused
// picture. This is the one place that talks to the player.
#pragma once

#include "devices/display_surface.h"
#include "media/bitmap.h"
#include "player/player.h"
#include "render/crop_outline.h"
#include "render/frame_edits.h"
#include "ui/preview/preview_subtitles.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTimer;

namespace varno::ui {

class SeekBar;

// What the preview draws on every picture: the job's layers and, in the editing windows, the crop outline.
struct PreviewLayers
{
    FrameEdits Edits;
    std::optional<CropOutlineVariant> Outline;
};

// What an opened file tells the window.
struct PreviewFile
{
    std::int64_t Duration = 0; // microseconds; -1 unknown, 0 for an image sequence
    int FrameWidth = -1;       // -1 x -1 without video
    int FrameHeight = -1;
};

// What a window hands the preview while it shows it: its seek bar and what it does on the preview's
// events (on the main thread; any may be empty).
struct PreviewView
{
    SeekBar* Bar = nullptr;
    // The screen size starts as the surface's area.
    std::function<void(const PreviewFile& file, int& screenWidth, int& screenHeight)> onOpened;
    std::function<void(const std::string& message)> onFailed;
    std::function<void(std::int64_t position)> onPosition;
    // Play, Pause and Resume as the player reports them; the end of the file comes as onEnd.
    std::function<void(PlayState state)> onState;
    // The end of the file: the preview has gone back to the start and waits there, paused.
    std::function<void()> onEnd;
};

class Preview : public QObject
{
public:
    Preview(PlayerDevices devices, std::string executableFolder, QObject* parent = nullptr);
    // No handler of the window runs once this starts; the wait for the player's threads leaves the user's
    // input for the event loop.
    ~Preview() override;

    // The window shows the preview from now on, until it detaches: what played stops, the layers go, and
    // sound is back at full volume. The window before it gets the preview back once it detaches.
    void Attach(PreviewView& view);
    // The window no longer shows the preview; if it did last, what plays stops (with waiting: its surface
    // may go next). Any number of times.
    void Detach(PreviewView& view);

    // Readies the media libraries (the folder "LibAV" beside the executable); false with LastError().
    bool LoadLibraries();

    // Opens `path` onto `surface` (which must outlive the open file) and plays it, or shows its first
    // picture and waits with `paused`. The file opens in the background: onOpened or onFailed tells how it
    // went. False, with onFailed told and LastError() set, when the request itself is refused.
    bool Open(const std::string& path, DisplaySurface& surface, bool paused);
    // Goes on from the paused picture.
    void Play();
    void Pause();
    // Closes the file; with `wait` returns once the player's threads have ended.
    void Stop(bool wait);
    // Shows the picture at `target` (microseconds from the start). While paused the position is reported
    // at once, so that the labels and whatever takes the position follow the seek.
    void Seek(std::int64_t target);
    // The picture shown, at the source's size, with the layers drawn; empty without video.
    const Bitmap& Snapshot();
    // The same, with the picture's time in microseconds since the file's start (-1 without one).
    const Bitmap& Snapshot(std::int64_t& pts);

    // Replaces what the hook draws, in one step; no layers: the pictures are shown as decoded. While
    // paused the picture shown is drawn again with them.
    void SetLayers(std::optional<PreviewLayers> layers);
    // The job's subtitles drawn from the next Open on; none: as the file comes (the libraries' pick of its
    // bitmap subtitle streams).
    void SetSubtitles(std::optional<PreviewSubtitles> subtitles) { subtitles_ = std::move(subtitles); }
    // Called on the player's decoding thread with each picture once its layers are drawn, and its time
    // from the start of the file.
    void SetPictureTap(std::function<void(const Bitmap& picture, std::int64_t pts)> tap);

    void SetVolume(int volume);
    void SetMute(bool mute);
    // The picture fills the surface whatever its own shape: for a surface already of the picture's shape.
    void SetFillSurface(bool fill);

    int Volume() const { return player_.AudioVolume(); }
    bool Muted() const { return player_.Mute(); }
    // The file opened last.
    const std::string& FileName() const { return player_.FileName(); }
    bool IsOpen() const { return open_; }
    bool Paused() const { return paused_; }
    std::int64_t Duration() const { return file_.Duration; }
    const PreviewFile& File() const { return file_; }
    // Microseconds since the start of the picture shown, or of the target of a seek while paused.
    std::int64_t Position() const { return position_; }
    PlayState State() const;
    std::string LastError() const;
    MediaProbe& Probe();

private:
    // The window showing the preview; none before the first attaches.
    PreviewView* View() const { return views_.empty() ? nullptr : views_.back(); }
    SeekBar* Bar() const { return View() ? View()->Bar : nullptr; }
    // The bar follows the playback (unless the user holds it), and a release or a key seeks where it
    // points.
    void WireBar(SeekBar& bar);
    void UnwireBar(SeekBar& bar);
    void Reset();
    void FileOpened(std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight);
    void OpenFailed(const std::string& message);
    void PositionChanged(std::int64_t pts);
    void StateChanged(PlayState state);
    void Ended();
    // On the player's decoding thread, one after the other for each picture; `pts` is the picture's time
    // from the start of the file. DrawAreas takes the layers for the picture and draws its blurred areas on
    // its planes; true when DrawLayers is still to draw the rest on the picture as a bitmap.
    bool DrawAreas(PicturePlanes& picture, std::int64_t pts);
    void DrawLayers(Bitmap& picture, std::int64_t pts);
    void Redraw();
    void RedrawTick();
    void ShowPausedPictureAgain();
    // Every seek but the rewind at the end goes through here.
    void SeekPlayer(std::int64_t target);
    void SetBarValue(int value);
    void FollowPosition(std::int64_t pts);
    void SeekToBar(int value);

    std::string executableFolder_;
    Player player_;
    DisplaySurface* surface_ = nullptr;
    bool open_ = false;
    bool paused_ = false;
    bool openedPaused_ = false;
    PreviewFile file_;
    std::int64_t position_ = 0;
    std::optional<PreviewSubtitles> subtitles_;

    // The layers the hook draws: swapped whole under the lock, drawn outside it.
    mutable std::mutex layersMutex_;
    std::shared_ptr<const PreviewLayers> layers_;
    std::uint64_t layersGeneration_ = 0;
    std::function<void(const Bitmap&, std::int64_t)> tap_;
    // What the decoding thread draws on the picture in hand, taken once for both of its stages.
    struct Drawing
    {
        std::shared_ptr<const PreviewLayers> Layers;
        std::uint64_t Generation = 0;
        std::function<void(const Bitmap&, std::int64_t)> Tap;
        bool AreasOnPlanes = false;
    };
    Drawing drawing_;
    // The generation of the layers on the last picture drawn, the one a paused redraw waits for, and the
    // one there was when the player was last asked to seek.
    std::atomic<std::uint64_t> drawnGeneration_{0};
    std::uint64_t wantedGeneration_ = 0;
    std::uint64_t seekGeneration_ = 0;
    int redrawAttempts_ = 0;
    int redrawChecks_ = 0;
    QTimer* redraw_ = nullptr;

    std::vector<PreviewView*> views_;
    QMetaObject::Connection barConnection_;
    bool settingBar_ = false;
};

} // namespace varno::ui
