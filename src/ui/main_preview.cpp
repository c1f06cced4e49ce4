/*
 * Runs the main window's preview player for the selected job and keeps the play, pause, stop,
 * snapshot, seek, volume and mute controls in step with it. The player calls back for every
 * picture, file open, open failure, position and state change; the picture hook copies the job's
 * edits under editsMutex_ before rendering them. Two flags, stopped_ and paused_, decide what
 * Play, Pause, Stop and the space key do, and seekBarGuard_ is raised while the code moves the
 * seek bar and while the user presses it. Volume and mute are read from and written to the
 * settings.
 */
#include "ui/main_preview.h"

#include "jobs/job_lengths.h"
#include "media/bitmap.h"
#include "media/text_printf.h"
#include "media/time_and_size_text.h"
#include "profiles/settings_keys.h"
#include "render/bitmap_image.h"
#include "render/render_frame.h"
#include "ui/job_list.h"
#include "ui/player_controls.h"
#include "ui/seek_bar.h"
#include "ui/snapshot_files.h"
#include "ui/video_panel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>

namespace varno::ui {

namespace {
constexpr int kVolumeMaximum = kMaxAudioVolume;
// The volume shown when the stored one lies outside 0 to kVolumeMaximum.
constexpr int kVolumeOutOfRange = 64;
const QString kZeroTime = QStringLiteral("00:00:00");

QTreeWidgetItem* SelectedRow(QTreeWidget& list)
{
    QTreeWidgetItem* row = list.currentItem();
    // The current item counts only while it is also selected.
    return row && row->isSelected() ? row : nullptr;
}
} // namespace

MainPreview::MainPreview(PreviewServices services, PreviewControls controls, QObject* parent)
    : QObject(parent), services_(std::move(services)), controls_(controls), player_(services_.Devices)
{
    // Every picture goes through the hook, as in the conversion, and since that round trip is paid
    // anyway the job's layers are drawn on it: the preview shows what the run will encode.
    player_.SetHook(true);
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t) {
        FrameEdits edits;
        {
            std::lock_guard lock(editsMutex_);
            // The edits are copied under the lock and rendered after it is released, so a long
            // render never holds it while OpenSelected swaps them.
            edits = edits_;
        }
        RenderFrame(picture, edits);
    });
    player_.SetOnFileOpen(
        [this](Player&, std::int64_t duration, int width, int height, int& screenWidth, int& screenHeight) {
            FileOpened(duration, width, height, screenWidth, screenHeight);
        });
    player_.SetOnOpenFailed([this](Player&, const std::string& message) { OpenFailed(message); });
    player_.SetOnPosition([this](Player&, std::int64_t pts) { PositionChanged(pts); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });

    connect(controls_.Play, &QToolButton::clicked, this, [this] { Play(); });
    connect(controls_.Pause, &QToolButton::clicked, this, [this] { Pause(); });
    connect(controls_.Stop, &QToolButton::clicked, this, [this] { Stop(); });
    connect(controls_.Snapshot, &QToolButton::clicked, this, [this] { Snapshot(); });
    controls_.Seek->onPressed = [this] {
        seekBarGuard_ = true;
    };
    // Release clears the guard raised on press and seeks, in SeekReleased.
    controls_.Seek->onReleased = [this](int value) {
        SeekReleased(value);
    };
    connect(controls_.Volume, &QSlider::valueChanged, this, [this](int value) { VolumeMoved(value); });
    connect(controls_.Volume, &QSlider::sliderReleased, this, [this] {
        // A drag stores its value here only, since VolumeMoved skips storing while the slider is
        // down.
        services_.Settings.WriteInteger(settings::kSection, settings::kVolume, controls_.Volume->value());
    });
    connect(controls_.Mute, &QCheckBox::clicked, this, [this](bool checked) {
        player_.SetMute(checked);
        services_.Settings.WriteInteger(settings::kSection, settings::kMute, checked ? 1 : 0);
    });
    // Both filters feed the space key handling in eventFilter.
    controls_.Panel->installEventFilter(this);
    services_.Jobs.installEventFilter(this);
    // A failed load only logs here; Play and ShowSelectedPaused try again.
    LoadLibraries();
}

MainPreview::~MainPreview()
{
    ReleasePlayer(player_);
}

bool MainPreview::LoadLibraries()
{
    if (LoadPlayerLibraries(player_, services_.ExecutableFolder))
        return true;
    controls_.Log->appendPlainText(QString::fromStdString(player_.LastErrMsg()));
    return false;
}

void MainPreview::SetUp()
{
    ShowStopped();
    RestoreVolumeAndMute();
}

void MainPreview::RestoreVolumeAndMute()
{
    // Raised so the setValue below does not write the value back to the settings through
    // VolumeMoved.
    restoringVolume_ = true;
    controls_.Volume->setRange(0, kVolumeMaximum);
    const int volume =
        services_.Settings.ReadInteger(settings::kSection, settings::kVolume, settings::kVolumeDefault);
    controls_.Volume->setValue(volume >= 0 && volume <= kVolumeMaximum ? volume : kVolumeOutOfRange);
    restoringVolume_ = false;
    // Set outright because setValue emits no valueChanged when the value equals the current one,
    // so VolumeMoved may not have run.
    player_.SetAudioVolume(controls_.Volume->value());
    const int mute =
        services_.Settings.ReadInteger(settings::kSection, settings::kMute, settings::kMuteDefault);
    // Any other stored mute value leaves the checkbox as it was.
    if (mute == 0 || mute == 1)
        controls_.Mute->setChecked(mute == 1);
    player_.SetMute(controls_.Mute->isChecked());
}

void MainPreview::VolumeMoved(int value)
{
    player_.SetAudioVolume(value);
    // A drag stores its value on release; keys, the wheel and clicks on the groove store at once.
    if (!restoringVolume_ && !controls_.Volume->isSliderDown())
        services_.Settings.WriteInteger(settings::kSection, settings::kVolume, value);
}

void MainPreview::Play()
{
    // From pause the file is resumed, not opened again.
    if (paused_) {
        paused_ = false;
        stopped_ = false;
        ShowPlaying();
        player_.Resume();
        return;
    }
    if (!LoadLibraries())
        return;
    previewPanel_ = controls_.Panel;
    QTreeWidget& jobs = services_.Jobs;
    if (jobs.topLevelItemCount() == 0) {
        // With an empty list, asks the owner to add files; FilesAdded then plays.
        playAfterAdd_ = true;
        if (services_.AddFiles)
            services_.AddFiles();
        return;
    }
    if (!SelectedRow(jobs)) {
        jobs.setCurrentItem(jobs.topLevelItem(0));
        jobs.topLevelItem(0)->setSelected(true);
        jobs.setFocus();
        // If the first row still does not count as selected, nothing is opened.
        if (!SelectedRow(jobs))
            return;
    }
    OpenSelected(false);
}

void MainPreview::ShowSelectedPaused()
{
    if (!LoadLibraries() || !SelectedRow(services_.Jobs))
        return;
    previewPanel_ = controls_.Panel;
    OpenSelected(true);
}

// A file the player refuses leaves its reason in the log and the controls stopped.
bool MainPreview::OpenSelected(bool paused)
{
    auto* row = dynamic_cast<JobRow*>(SelectedRow(services_.Jobs));
    if (!row)
        return false;
    // Volume, mute and edits are set before the open, so the file's first picture already has
    // them.
    player_.SetAudioVolume(controls_.Volume->value());
    player_.SetMute(controls_.Mute->isChecked());
    {
        std::lock_guard lock(editsMutex_);
        edits_ = row->Record().Edits;
    }
    if (!player_.Open(row->Record().SourceFile, controls_.Panel, paused)) {
        OpenFailed(player_.LastErrMsg());
        return false;
    }
    stopped_ = false;
    paused_ = paused;
    controls_.Seek->setEnabled(true);
    if (paused)
        ShowPaused();
    else
        ShowPlaying();
    return true;
}

void MainPreview::OpenFailed(const std::string& message)
{
    controls_.Log->appendPlainText(QString::fromStdString(message));
    // Stop returns at once while stopped_ is set; clearing it makes it stop the player and reset
    // every control.
    stopped_ = false; // so that the stop below runs in full
    paused_ = false;
    Stop();
}

void MainPreview::Pause()
{
    if (paused_)
        return;
    player_.Pause();
    paused_ = true;
    stopped_ = false;
    ShowPaused();
}

void MainPreview::Stop()
{
    if (stopped_)
        return;
    player_.Stop(true);
    {
        // Raised while the code moves the bar to zero and lowered after.
        seekBarGuard_ = true;
        controls_.Seek->setValue(0);
        seekBarGuard_ = false;
    }
    controls_.Seek->SetSelection(0, 0);
    controls_.Seek->setEnabled(false);
    stopped_ = true;
    paused_ = false;
    ShowStopped();
    controls_.Position->setText(kZeroTime);
    controls_.Length->setText(kZeroTime);
    controls_.Panel->update();
}

void MainPreview::TogglePlayPause()
{
    // Playing pauses; paused resumes and stopped opens the selected job, both through Play.
    if (!stopped_ && !paused_)
        Pause();
    else
        Play();
}

void MainPreview::FilesAdded()
{
    // Plays only when Play found the list empty and asked for files.
    if (!playAfterAdd_)
        return;
    playAfterAdd_ = false;
    Play();
}

void MainPreview::Close()
{
    // Stops the player without touching the controls.
    player_.Stop(false);
}

void MainPreview::ShowPlaying()
{
    controls_.Play->setEnabled(false);
    controls_.Pause->setEnabled(true);
    controls_.Stop->setEnabled(true);
    controls_.Snapshot->setEnabled(true);
}

void MainPreview::ShowPaused()
{
    controls_.Play->setEnabled(true);
    controls_.Pause->setEnabled(false);
    controls_.Stop->setEnabled(true);
    controls_.Snapshot->setEnabled(true);
}

void MainPreview::ShowStopped()
{
    controls_.Play->setEnabled(true);
    controls_.Pause->setEnabled(false);
    controls_.Stop->setEnabled(false);
    controls_.Snapshot->setEnabled(false);
    controls_.Seek->setEnabled(false);
}

void MainPreview::FileOpened(std::int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                             int& screenHeight)
{
    QPlainTextEdit& log = *controls_.Log;
    log.appendPlainText(QString::fromStdString(player_.Probe().GetInfoText()));
    log.appendPlainText(
        QString::fromStdString(FormatText("duration: %f, frame size: %dx%d",
                                          static_cast<double>(duration) / 1000000, frameWidth, frameHeight)));
    if (previewPanel_) {
        // With a panel chosen, its size is passed back as the screen size; otherwise the player's
        // values stay.
        screenWidth = previewPanel_->width();
        screenHeight = previewPanel_->height();
    }
    duration_ = duration;
    // Rounded as the job list rounds its lengths, so both read the same for one file.
    controls_.Length->setText(QString::fromStdString(RoundedLengthText(duration)));
    SeekBar& bar = *controls_.Seek;
    bar.setSingleStep(1);
    // The maximum is the bar's width in pixels, at least 1.
    bar.setMaximum(std::max(1, bar.width()));
    bar.SetSelection(0, 0);
    // With no known length the thumb is hidden.
    bar.SetThumbVisible(duration > 0);
    // A press left on the bar before the file opened is undone here: the bar goes to zero and the
    // guard is lowered.
    if (seekBarGuard_) {
        bar.setValue(0);
        seekBarGuard_ = false;
    }
}

void MainPreview::PositionChanged(std::int64_t pts)
{
    // Stopped (also at the end, waiting at the start) the labels read zero.
    if (stopped_)
        return;
    controls_.Position->setText(QString::fromStdString(FormatTimestamp(std::max<std::int64_t>(pts, 0))));
    // The bar follows the playback unless the user holds it.
    SeekBar& bar = *controls_.Seek;
    // A bar the user holds is left alone, and a zero length would divide by zero below.
    if (bar.Held() || bar.isSliderDown() || duration_ <= 0)
        return;
    seekBarGuard_ = true;
    // Position as a share of the length times the maximum: 30 s of 120 s on a maximum of 400 gives
    // 100.
    bar.setValue(
        static_cast<int>(std::clamp<double>(static_cast<double>(pts) / duration_, 0, 1) * bar.maximum()));
    seekBarGuard_ = false;
}

void MainPreview::SeekReleased(int value)
{
    seekBarGuard_ = false;
    const int maximum = controls_.Seek->maximum();
    // A release while stopped does not seek.
    if (stopped_ || maximum <= 0)
        return;
    player_.Seek(0, false, SeekTarget(value, maximum, duration_));
}

// At the end the player waits paused at the start, and the next play opens the file anew.
void MainPreview::StateChanged(PlayState state)
{
    if (state != PlayState::End)
        return;
    SeekBar& bar = *controls_.Seek;
    seekBarGuard_ = true;
    bar.setValue(0);
    seekBarGuard_ = false;
    // The player seeks to the start and pauses, while stopped_ and not paused_ make the next Play
    // open the file again instead of resuming.
    player_.Seek(kSeekAny, false, 0);
    player_.Pause();
    paused_ = false;
    stopped_ = true;
    ShowStopped();
    bar.SetSelection(0, 0);
    controls_.Position->setText(kZeroTime);
    controls_.Length->setText(kZeroTime);
}

void MainPreview::Snapshot()
{
    const Bitmap& picture = player_.CurrentFrame();
    // With no picture decoded yet there is no snapshot.
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    const QImage full = WrapBitmap(picture).copy();
    // The small copy takes the panel's size on a white ground and the full picture is stretched
    // into it.
    QImage small(controls_.Panel->size(), QImage::Format_RGB32);
    small.fill(Qt::white);
    {
        // The small picture fills the panel's size whatever the picture's shape.
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small.rect(), full);
    }
    // Both pictures are saved, and the folder SaveSnapshotFiles returns is opened.
    const std::string folder = SaveSnapshotFiles(full, small, services_.Settings, services_.MessageBoxes);
    services_.Desktop.OpenFolder(folder);
}

bool MainPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only a space with no modifiers on the panel or the job list toggles, and it is consumed so
    // the widget does not also act on it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
        (watched == controls_.Panel || watched == &services_.Jobs)) {
        TogglePlayPause();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varno::ui
