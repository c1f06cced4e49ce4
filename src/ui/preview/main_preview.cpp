/*
 * Drives the main window's preview player. The buttons, the volume slider, the mute box and the
 * space key act on the preview built from services_.Shared, and its open, failure, position and
 * end events come back through view_ to update the labels, the seek bar and the log. The flags
 * stopped_ and paused_ hold the player's state, and openSource_ names the open file, so that a
 * play or a selection change can tell whether to resume or reopen. A play on an empty list first
 * asks for files and plays once FilesAdded is called. Volume and mute are restored from the
 * settings and written back as they change.
 */
#include "ui/preview/main_preview.h"

#include "jobs/subtitle_style_settings.h"
#include "media/bitmap.h"
#include "media/text_printf.h"
#include "profiles/settings_keys.h"
#include "render/bitmap_image.h"
#include "render/render_frame.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/snapshot_files.h"
#include "ui/preview/video_panel.h"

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
// A stored volume outside 0 to kVolumeMaximum is replaced by this value rather than clamped.
constexpr int kVolumeOutOfRange = 64;

// The current item counts only while it is also selected; a current but deselected row gives
// nullptr, which callers treat as no selection.
QTreeWidgetItem* SelectedRow(QTreeWidget& list)
{
    QTreeWidgetItem* row = list.currentItem();
    return row && row->isSelected() ? row : nullptr;
}
} // namespace

MainPreview::MainPreview(PreviewServices services, PreviewControls controls, QObject* parent)
    : QObject(parent), services_(std::move(services)), controls_(controls), preview_(services_.Shared)
{
    view_.Bar = controls_.Seek;
    // The two int references the preview passes are left untouched.
    view_.onOpened = [this](const PreviewFile& file, int&, int&) {
        FileOpened(file);
    };
    view_.onFailed = [this](const std::string& message) {
        OpenFailed(message);
    };
    view_.onPosition = [this](std::int64_t pts) {
        PositionChanged(pts);
    };
    view_.onEnd = [this] {
        Ended();
    };
    // view_ is attached here and detached in the destructor, so its callbacks never reach a
    // destroyed object.
    preview_.Attach(view_);

    connect(controls_.Play, &QToolButton::clicked, this, [this] { Play(); });
    connect(controls_.Pause, &QToolButton::clicked, this, [this] { Pause(); });
    connect(controls_.Stop, &QToolButton::clicked, this, [this] { Stop(); });
    connect(controls_.Snapshot, &QToolButton::clicked, this, [this] { Snapshot(); });
    connect(controls_.Volume, &QSlider::valueChanged, this, [this](int value) { VolumeMoved(value); });
    connect(controls_.Volume, &QSlider::sliderReleased, this, [this] {
        services_.Settings.WriteInteger(settings::kSection, settings::kVolume, controls_.Volume->value());
    });
    connect(controls_.Mute, &QCheckBox::clicked, this, [this](bool checked) {
        preview_.SetMute(checked);
        services_.Settings.WriteInteger(settings::kSection, settings::kMute, checked ? 1 : 0);
    });
    // The panel and the job list both pass their key presses through eventFilter, so Space toggles
    // playback from either.
    controls_.Panel->installEventFilter(this);
    services_.Jobs.installEventFilter(this);
    // A failure is logged at construction; Play and ShowSelectedPaused try again before each open.
    LoadLibraries();
}

MainPreview::~MainPreview()
{
    preview_.Detach(view_);
}

// On failure the preview's last error is appended to the log and the caller opens nothing.
bool MainPreview::LoadLibraries()
{
    if (preview_.LoadLibraries())
        return true;
    controls_.Log->appendPlainText(QString::fromStdString(preview_.LastError()));
    return false;
}

void MainPreview::SetUp()
{
    ShowStopped();
    RestoreVolumeAndMute();
}

void MainPreview::RestoreVolumeAndMute()
{
    // setValue below fires VolumeMoved; this flag keeps it from writing the restored value
    // straight back to the settings.
    restoringVolume_ = true;
    controls_.Volume->setRange(0, kVolumeMaximum);
    const int volume =
        services_.Settings.ReadInteger(settings::kSection, settings::kVolume, settings::kVolumeDefault);
    // For example, a stored -5 shows as kVolumeOutOfRange, 64.
    controls_.Volume->setValue(volume >= 0 && volume <= kVolumeMaximum ? volume : kVolumeOutOfRange);
    restoringVolume_ = false;
    // Set explicitly because setValue emits no valueChanged when the slider already holds that
    // value, so VolumeMoved may not have run.
    preview_.SetVolume(controls_.Volume->value());
    const int mute =
        services_.Settings.ReadInteger(settings::kSection, settings::kMute, settings::kMuteDefault);
    // Any other stored value, for example 2, leaves the box as it was.
    if (mute == 0 || mute == 1)
        controls_.Mute->setChecked(mute == 1);
    preview_.SetMute(controls_.Mute->isChecked());
}

void MainPreview::VolumeMoved(int value)
{
    preview_.SetVolume(value);
    // A drag stores its value on release; keys, the wheel and clicks on the groove store at once.
    if (!restoringVolume_ && !controls_.Volume->isSliderDown())
        services_.Settings.WriteInteger(settings::kSection, settings::kVolume, value);
}

void MainPreview::Play()
{
    QTreeWidget& jobs = services_.Jobs;
    // With an empty list, playAfterAdd_ makes FilesAdded start playback once files arrive; if
    // AddFiles is empty, the flag stays set.
    if (jobs.topLevelItemCount() == 0) {
        if (!LoadLibraries())
            return;
        playAfterAdd_ = true;
        if (services_.AddFiles)
            services_.AddFiles();
        return;
    }
    // Without a selected row, the first row is made current and selected so that there is
    // something to open.
    if (!SelectedRow(jobs)) {
        jobs.setCurrentItem(jobs.topLevelItem(0));
        jobs.topLevelItem(0)->setSelected(true);
        jobs.setFocus();
        if (!SelectedRow(jobs))
            return;
    }
    // The row shown paused goes on from its picture; another row plays from its start.
    auto* selected = dynamic_cast<JobRow*>(SelectedRow(jobs));
    if (paused_ && selected && selected->Record().SourceFile == openSource_) {
        paused_ = false;
        stopped_ = false;
        ShowPlaying();
        preview_.Play();
        return;
    }
    // Any other case opens the selected row from its start, even while another file is paused.
    if (LoadLibraries())
        OpenSelected(false);
}

void MainPreview::ShowSelectedPaused()
{
    if (!LoadLibraries() || !SelectedRow(services_.Jobs))
        return;
    OpenSelected(true);
}

void MainPreview::SelectionChanged()
{
    // Only a stopped or paused preview follows the selection. The new row is shown paused, and
    // reselecting the file already paused keeps its position.
    if (!stopped_ && !paused_)
        return;
    auto* selected = dynamic_cast<JobRow*>(SelectedRow(services_.Jobs));
    if (!selected || (paused_ && selected->Record().SourceFile == openSource_))
        return;
    ShowSelectedPaused();
}

// A file the player refuses leaves its reason in the log and the controls stopped.
bool MainPreview::OpenSelected(bool paused)
{
    auto* row = dynamic_cast<JobRow*>(SelectedRow(services_.Jobs));
    if (!row)
        return false;
    // Volume and mute are handed over, the old file stopped and the row's edits and subtitles set,
    // all before Open reads the new file.
    preview_.SetVolume(controls_.Volume->value());
    preview_.SetMute(controls_.Mute->isChecked());
    preview_.Stop(true);
    preview_.SetLayers(PreviewLayers{row->Record().Edits, std::nullopt});
    preview_.SetSubtitles(PreviewSubtitles{row->Record().Subtitles, ReadSubtitleStyle(services_.Settings)});
    // When the open fails, the flags, openSource_ and the seek bar keep their earlier values.
    if (!preview_.Open(row->Record().SourceFile, *controls_.Panel, paused))
        return false;
    openSource_ = row->Record().SourceFile;
    stopped_ = false;
    paused_ = paused;
    controls_.Seek->setEnabled(true);
    if (paused)
        ShowPaused();
    else
        ShowPlaying();
    return true;
}

void MainPreview::Pause()
{
    // Pausing a stopped or already paused preview does nothing.
    if (paused_ || stopped_)
        return;
    preview_.Pause();
    paused_ = true;
    stopped_ = false;
    ShowPaused();
}

void MainPreview::Stop()
{
    if (stopped_)
        return;
    preview_.Stop(true);
    // Clearing openSource_ makes the next Play reopen the file rather than resume it.
    openSource_.clear();
    controls_.Seek->SetSelection(0, 0);
    controls_.Seek->setEnabled(false);
    stopped_ = true;
    paused_ = false;
    ShowStopped();
    controls_.Position->setText(PreviewTimeText(0));
    controls_.Length->setText(PreviewLengthText(0));
    controls_.Panel->update();
}

// A playing preview pauses; a stopped or paused one goes through Play, which resumes or opens by
// its own rules.
void MainPreview::TogglePlayPause()
{
    if (!stopped_ && !paused_)
        Pause();
    else
        Play();
}

void MainPreview::FilesAdded()
{
    // Only a Play on an empty list sets the flag; clearing it first makes this happen once per
    // request.
    if (!playAfterAdd_)
        return;
    playAfterAdd_ = false;
    Play();
}

void MainPreview::Close()
{
    // Unlike Stop, this leaves the flags, buttons and labels as they are.
    preview_.Stop(false);
    openSource_.clear();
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

// The file could not be opened (at once or later): the log says why and the controls stop.
void MainPreview::OpenFailed(const std::string& message)
{
    controls_.Log->appendPlainText(QString::fromStdString(message));
    stopped_ = false; // so that the stop below runs in full
    paused_ = false;
    Stop();
}

void MainPreview::FileOpened(const PreviewFile& file)
{
    QPlainTextEdit& log = *controls_.Log;
    log.appendPlainText(QString::fromStdString(preview_.Probe().GetInfoText()));
    // Duration is divided by 1000000, so 90500000 reads 90.500000.
    log.appendPlainText(QString::fromStdString(FormatText("duration: %f, frame size: %dx%d",
                                                          static_cast<double>(file.Duration) / 1000000,
                                                          file.FrameWidth, file.FrameHeight)));
    // Rounded as the job list rounds its lengths, so both read the same for one file.
    controls_.Length->setText(PreviewLengthText(file.Duration));
}

void MainPreview::PositionChanged(std::int64_t pts)
{
    // Stopped (also at the end, waiting at the start) the labels read zero.
    if (stopped_)
        return;
    controls_.Position->setText(PreviewTimeText(pts));
}

// At the end the preview waits paused at the start, and the next play opens the file anew.
void MainPreview::Ended()
{
    paused_ = false;
    stopped_ = true;
    // Cleared so that the next Play opens the file again instead of resuming.
    openSource_.clear();
    ShowStopped();
    controls_.Seek->SetSelection(0, 0);
    controls_.Position->setText(PreviewTimeText(0));
    controls_.Length->setText(PreviewLengthText(0));
}

void MainPreview::Snapshot()
{
    const Bitmap& picture = preview_.Snapshot();
    // A snapshot with no picture yet writes no files and opens no folder.
    if (picture.Width() <= 0 || picture.Height() <= 0)
        return;
    // copy() gives the full image its own pixel data.
    const QImage full = WrapBitmap(picture).copy();
    QImage small(controls_.Panel->size(), QImage::Format_RGB32);
    small.fill(Qt::white);
    {
        // The small picture fills the panel's size whatever the picture's shape.
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(small.rect(), full);
    }
    // The folder SaveSnapshotFiles returns is opened on the desktop.
    const std::string folder = SaveSnapshotFiles(full, small, services_.Settings, services_.MessageBoxes);
    services_.Desktop.OpenFolder(folder);
}

bool MainPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only a bare Space on the panel or the job list is taken. Returning true keeps it from the
    // widget itself; any other event goes on unchanged.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
        (watched == controls_.Panel || watched == &services_.Jobs)) {
        TogglePlayPause();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace varno::ui
