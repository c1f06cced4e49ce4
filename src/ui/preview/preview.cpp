#include "ui/preview/preview.h"

#include "render/blur_areas.h"
#include "render/render_frame.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/widgets/held_back_input.h"

#include <QTimer>
#include <algorithm>

namespace varno::ui {

namespace {
// A paused redraw asks the player for the picture shown once more and checks at this pace whether it came
// with the newest layers. A seek still on its way is left to land: asked for again it would start over from
// the key frame, over and over where decoding up to the picture takes longer than a check. A seek that
// ended without the newest layers (a change came after its picture was drawn, or it failed) is asked for
// again, a few times at most; the checks stop after 20 s, and a seek left to land still draws the layers.
constexpr int kRedrawCheckMilliseconds = 40;
constexpr int kRedrawAttempts = 5;
constexpr int kRedrawChecks = 500;

// Every seek of the windows shows the picture asked for, not the key frame before it: people choose
// trim points and check crops on the exact picture.
constexpr int kSeekFlags = kSeekExact;
} // namespace

Preview::Preview(PlayerDevices devices, std::string executableFolder, QObject* parent)
    : QObject(parent), executableFolder_(std::move(executableFolder)), player_(std::move(devices))
{
    redraw_ = new QTimer(this);
    redraw_->setInterval(kRedrawCheckMilliseconds);
    connect(redraw_, &QTimer::timeout, this, [this] { RedrawTick(); });
    // Every picture goes through the hook, as in the conversion, which draws the job's layers the same
    // way: the blurred areas on the picture's planes, the rest on a bitmap only when there is a rest. The
    // preview shows what the run will encode.
    player_.SetHook(true);
    player_.SetOnPlanarHook(
        [this](Player&, PicturePlanes& picture, std::int64_t pts) { return DrawAreas(picture, pts); });
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t pts) { DrawLayers(picture, pts); });
    player_.SetOnFileOpen(
        [this](Player&, std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight) {
            FileOpened(duration, width, height, screenWidth, screenHeight);
        });
    player_.SetOnOpenFailed([this](Player&, const std::string& message) { OpenFailed(message); });
    player_.SetOnPosition([this](Player&, std::int64_t pts) { PositionChanged(pts); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });
    LoadLibraries();
}

Preview::~Preview()
{
    redraw_->stop();
    player_.SetOnHook(nullptr);
    player_.SetOnPlanarHook(nullptr);
    player_.SetOnFileOpen(nullptr);
    player_.SetOnOpenFailed(nullptr);
    player_.SetOnPosition(nullptr);
    player_.SetOnState(nullptr);
    for (PreviewView* view : views_)
        if (view->Bar)
            view->Bar->onReleased = nullptr;
    const HeldBackInput held;
    player_.Stop(true);
}

void Preview::Attach(PreviewView& view)
{
    if (SeekBar* bar = Bar())
        UnwireBar(*bar);
    Stop(true);
    std::erase(views_, &view);
    views_.push_back(&view);
    Reset();
    if (view.Bar)
        WireBar(*view.Bar);
}

void Preview::Detach(PreviewView& view)
{
    if (View() != &view) {
        std::erase(views_, &view);
        return;
    }
    if (view.Bar)
        UnwireBar(*view.Bar);
    Stop(true);
    views_.pop_back();
    Reset();
    if (SeekBar* bar = Bar())
        WireBar(*bar);
}

void Preview::Reset()
{
    SetLayers(std::nullopt);
    SetSubtitles(std::nullopt);
    SetFillSurface(false);
    SetVolume(kMaxAudioVolume);
    SetMute(false);
}

bool Preview::LoadLibraries()
{
    return player_.LibrariesLoaded() || player_.LoadLibraries(executableFolder_ + "LibAV");
}

bool Preview::Open(const std::string& path, DisplaySurface& surface, bool paused)
{
    redraw_->stop();
    surface_ = &surface;
    open_ = false;
    paused_ = paused;
    openedPaused_ = paused;
    position_ = 0;
    file_ = {};
    bool opened = false;
    if (LoadLibraries()) {
        player_.SetAdditions(subtitles_ ? AdditionsFor(path, *subtitles_) : PictureAdditions{});
        const HeldBackInput held;
        opened = player_.Open(path, &surface, paused);
    }
    if (!opened) {
        paused_ = false;
        if (View() && View()->onFailed)
            View()->onFailed(player_.LastErrMsg());
        return false;
    }
    open_ = true;
    return true;
}

void Preview::Play()
{
    if (!open_)
        return;
    paused_ = false;
    const HeldBackInput held;
    player_.Resume();
}

void Preview::Pause()
{
    if (!open_ || paused_)
        return;
    paused_ = true;
    const HeldBackInput held;
    player_.Pause();
}

void Preview::Stop(bool wait)
{
    redraw_->stop();
    open_ = false;
    paused_ = false;
    position_ = 0;
    if (wait) {
        const HeldBackInput held;
        player_.Stop(true);
    } else {
        player_.Stop(false);
    }
    if (Bar())
        SetBarValue(0);
}

void Preview::Seek(std::int64_t target)
{
    if (!open_)
        return;
    target = std::max<std::int64_t>(target, 0);
    SeekPlayer(target);
    if (!paused_)
        return;
    position_ = target;
    if (View() && View()->onPosition)
        View()->onPosition(target);
}

const Bitmap& Preview::Snapshot()
{
    return player_.CurrentFrame();
}

const Bitmap& Preview::Snapshot(std::int64_t& pts)
{
    return player_.CurrentFrameEx(pts);
}

void Preview::SetLayers(std::optional<PreviewLayers> layers)
{
    std::shared_ptr<const PreviewLayers> snapshot;
    if (layers)
        snapshot = std::make_shared<const PreviewLayers>(std::move(*layers));
    {
        std::lock_guard lock(layersMutex_);
        layers_ = std::move(snapshot);
        wantedGeneration_ = ++layersGeneration_;
    }
    if (open_ && paused_)
        Redraw();
}

void Preview::SetPictureTap(std::function<void(const Bitmap&, std::int64_t)> tap)
{
    std::lock_guard lock(layersMutex_);
    tap_ = std::move(tap);
}

bool Preview::DrawAreas(PicturePlanes& picture, std::int64_t pts)
{
    {
        std::lock_guard lock(layersMutex_);
        drawing_ = {layers_, layersGeneration_, tap_};
    }
    const PreviewLayers* layers = drawing_.Layers.get();
    drawing_.AreasOnPlanes = layers && ApplyBlurAreas(picture, layers->Edits.Blurs, pts);
    const bool needsBitmap =
        drawing_.Tap || (layers && (layers->Outline || HasBitmapLayers(layers->Edits) ||
                                    (!drawing_.AreasOnPlanes && !layers->Edits.Blurs.empty())));
    if (!needsBitmap)
        drawnGeneration_ = drawing_.Generation;
    return needsBitmap;
}

void Preview::DrawLayers(Bitmap& picture, std::int64_t pts)
{
    if (const PreviewLayers* layers = drawing_.Layers.get()) {
        if (drawing_.AreasOnPlanes)
            RenderLayers(picture, layers->Edits);
        else
            RenderFrame(picture, layers->Edits, pts);
        if (layers->Outline)
            DrawCropOutline(picture, layers->Edits.Crop, *layers->Outline);
    }
    drawnGeneration_ = drawing_.Generation;
    if (drawing_.Tap)
        drawing_.Tap(picture, pts);
}

// The layers are drawn on the decoding thread only: a paused picture is drawn again by showing it once
// more, so that only the player's thread ever presents to the surface.
void Preview::Redraw()
{
    if (file_.FrameWidth <= 0 || file_.FrameHeight <= 0)
        return;
    redrawAttempts_ = 0;
    redrawChecks_ = 0;
    if (!player_.Seeking())
        ShowPausedPictureAgain();
    redraw_->start();
}

void Preview::RedrawTick()
{
    if (!open_ || !paused_ || ++redrawChecks_ > kRedrawChecks) {
        redraw_->stop();
        return;
    }
    if (player_.Seeking())
        return;
    if (seekGeneration_ >= wantedGeneration_ && drawnGeneration_ >= wantedGeneration_) {
        redraw_->stop();
        return;
    }
    if (++redrawAttempts_ > kRedrawAttempts) {
        redraw_->stop();
        return;
    }
    ShowPausedPictureAgain();
}

// Once no seek is on its way the picture on screen is the paused one; its own time lands on it, where the
// position last reported may lie a few milliseconds off it.
void Preview::ShowPausedPictureAgain()
{
    const std::int64_t shown = player_.ShownPictureTime();
    SeekPlayer(shown >= 0 ? shown : position_);
}

void Preview::SeekPlayer(std::int64_t target)
{
    // Every picture of this seek is drawn after it is asked for, so with the layers of now or newer.
    seekGeneration_ = wantedGeneration_;
    player_.Seek(kSeekFlags, false, std::max<std::int64_t>(target, 0));
}

void Preview::WireBar(SeekBar& bar)
{
    bar.onReleased = [this](int value) {
        SeekToBar(value);
    };
    // The keyboard and the wheel seek at once; the mouse seeks where it lets go of the thumb.
    barConnection_ = connect(&bar, &QSlider::valueChanged, this, [this, &bar](int value) {
        if (!settingBar_ && !bar.Held())
            SeekToBar(value);
    });
}

void Preview::UnwireBar(SeekBar& bar)
{
    bar.onReleased = nullptr;
    disconnect(barConnection_);
}

void Preview::SeekToBar(int value)
{
    SeekBar* bar = Bar();
    if (!open_ || !bar || bar->maximum() <= 0)
        return;
    Seek(SeekTarget(value, bar->maximum(), file_.Duration));
}

void Preview::SetBarValue(int value)
{
    settingBar_ = true;
    Bar()->setValue(value);
    settingBar_ = false;
}

void Preview::FollowPosition(std::int64_t pts)
{
    SeekBar* bar = Bar();
    // A disabled bar stands for a stopped preview: it stays at the start whatever a late report says.
    if (!bar || !bar->isEnabled() || bar->Held() || bar->isSliderDown() || file_.Duration <= 0)
        return;
    const double share = std::clamp<double>(static_cast<double>(pts) / file_.Duration, 0, 1);
    SetBarValue(static_cast<int>(share * bar->maximum()));
}

void Preview::SetVolume(int volume)
{
    player_.SetAudioVolume(volume);
}

void Preview::SetMute(bool mute)
{
    player_.SetMute(mute);
}

void Preview::SetFillSurface(bool fill)
{
    player_.SetAspectRatio(fill ? -1.0F : 0.0F);
}

PlayState Preview::State() const
{
    return player_.State();
}

std::string Preview::LastError() const
{
    return player_.LastErrMsg();
}

MediaProbe& Preview::Probe()
{
    return player_.Probe();
}

// The open's outcome comes later than the request: a failure tells the window as a refused request does.
void Preview::OpenFailed(const std::string& message)
{
    open_ = false;
    paused_ = false;
    if (View() && View()->onFailed)
        View()->onFailed(message);
}

void Preview::FileOpened(std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight)
{
    file_ = {duration, width, height};
    // The player takes no pause or play while it opens: one asked for meanwhile is carried out now.
    if (paused_ != openedPaused_) {
        if (paused_)
            player_.Pause();
        else
            player_.Resume();
    }
    if (surface_) {
        screenWidth = surface_->AreaWidth();
        screenHeight = surface_->AreaHeight();
    }
    if (SeekBar* bar = Bar()) {
        bar->setSingleStep(1);
        bar->setMaximum(std::max(1, bar->width()));
        bar->SetSelection(0, 0);
        bar->SetThumbVisible(duration > 0);
        bar->setEnabled(true);
        SetBarValue(0);
    }
    if (View() && View()->onOpened)
        View()->onOpened(file_, screenWidth, screenHeight);
}

void Preview::PositionChanged(std::int64_t pts)
{
    position_ = std::max<std::int64_t>(pts, 0);
    FollowPosition(position_);
    if (View() && View()->onPosition)
        View()->onPosition(position_);
}

// Paused or not is what the window last asked for: a report of an earlier request may come after a
// later one.
void Preview::StateChanged(PlayState state)
{
    if (state == PlayState::End) {
        Ended();
        return;
    }
    if (View() && View()->onState)
        View()->onState(state);
}

// The window hears of the end first, so that what it changes (the layers, its labels) already holds for
// the picture of the start.
void Preview::Ended()
{
    if (View() && View()->onEnd)
        View()->onEnd();
    if (Bar())
        SetBarValue(0);
    position_ = 0;
    player_.Seek(kSeekAny, false, 0);
    paused_ = true;
    player_.Pause();
}

} // namespace varno::ui
