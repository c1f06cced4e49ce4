/*
 * Runs the crop dialog's preview and its margin editing. Prepare resets the widgets, attaches the
 * dialog's handlers to the player and opens the job's source; the player's file-open event then
 * sizes the seek bar, and ShowOpenedFile lays the frame rectangle and the tracker over the
 * picture. The spin edits and the tracker both end in ShowMargins, which keeps last_ and the
 * edits' maximums current, while PlaceTracker moves the tracker to match. Commit copies the
 * margins and the zoom choice into the job, and done stops the timer, detaches the handlers and
 * stops the player before the dialog closes.
 */
#include "ui/crop_dialog.h"

#include "media/time_and_size_text.h"
#include "render/crop_outline.h"
#include "render/render_frame.h"
#include "ui/dialog_buttons.h"
#include "ui/file_info_texts.h"
#include "ui/fitted_frame_view.h"
#include "ui/player_controls.h"
#include "ui/seek_bar.h"
#include "ui/video_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace varno::ui {

namespace {
constexpr int kSeekBarWidth = 376;
constexpr int kSourceNameWidth = 290;
constexpr std::size_t kLongestWholeName = 50;
constexpr std::size_t kKeptCharacters = 44;
// The timer repaints the preview at this fixed rate from whatever frame FrameDecoded last handed
// over.
constexpr int kRedrawMilliseconds = 100;

// The values match the order of the items added to the zoom selector in BuildCropPage; -1 leaves
// the selector with no current item.
enum ZoomItem
{
    kNoZoomItem = -1,
    kFullScreen = 0,
    kLetterbox = 1,
};

// "orig" and "cent" have no item: the selector shows none and OK keeps them.
int ZoomItemFor(const std::string& zoom)
{
    // Any value not named here falls through to Full screen.
    if (zoom == "lbox" || zoom == "center")
        return kLetterbox;
    if (zoom == "orig" || zoom == "cent")
        return kNoZoomItem;
    return kFullScreen;
}

// Rounds to whole seconds before formatting: 2,600,000 microseconds becomes 3 seconds.
QString SecondsClock(std::int64_t microseconds)
{
    return QString::fromStdString(
        FormatLength(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(microseconds) / 1e6))));
}

// Stepped with the arrows only: a typed number would skip the bounds the steps keep.
QSpinBox* MarginEdit(const char* name, QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The range starts at 0 to 0; ShowMargins and UpdateMarginBounds raise the maximum once a
    // picture size is known.
    edit->setRange(0, 0);
    edit->setSingleStep(1);
    edit->findChild<QLineEdit*>()->setReadOnly(true);
    return edit;
}
} // namespace

CropDialog::CropDialog(PlayerDevices devices, std::string executableFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      executableFolder_(std::move(executableFolder)), player_(std::move(devices))
{
    setObjectName("frmCrop");
    setWindowTitle("Crop");
    BuildLayout();
    player_.SetHook(true);
    LoadLibraries();
}

CropDialog::~CropDialog()
{
    // The handlers are cleared before the player stops, so no callback reaches the dialog while it
    // is being destroyed.
    DetachFromPlayer();
    player_.Stop(true);
}

void CropDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* previewColumn = new QVBoxLayout;
    auto* source = new QHBoxLayout;
    source->addWidget(NamedLabel("Source File:", "lbl2", this));
    sourceName_ = NamedLabel("", "lblSourceName", this);
    sourceName_->setFixedWidth(kSourceNameWidth);
    source->addWidget(sourceName_);
    source->addStretch(1);
    previewColumn->addLayout(source);

    picture_ = new FittedFrameView(this);
    picture_->setObjectName("imgPreview");
    picture_->setFixedSize(kPictureWidth, kPictureHeight);
    previewColumn->addWidget(picture_);
    // The tracker is a child of the picture, so its geometry uses the picture's coordinates, as
    // frame_ does; it stays hidden until a video size is known.
    tracker_ = new RectangleTracker(picture_);
    tracker_->setObjectName("RectTracker");
    tracker_->hide();

    seekBar_ = new SeekBar(this);
    seekBar_->setObjectName("trcPreview");
    seekBar_->setFixedWidth(kSeekBarWidth);
    previewColumn->addWidget(seekBar_);

    auto* controls = new QHBoxLayout;
    play_ = PlayerButton(this, "imgbtnPlay", "play", QStyle::SP_MediaPlay);
    pause_ = PlayerButton(this, "imgbtnpause", "pause", QStyle::SP_MediaPause);
    controls->addWidget(play_);
    controls->addWidget(pause_);
    controls->addWidget(NamedLabel("Time:", "lbl1", this));
    position_ = NamedLabel("", "lblPTS", this);
    position_->setMinimumWidth(60);
    controls->addWidget(position_);
    controls->addWidget(NamedLabel("Length:", "lblLength1", this));
    length_ = NamedLabel("", "lblLength", this);
    length_->setMinimumWidth(90);
    controls->addWidget(length_);
    controls->addStretch(1);
    previewColumn->addLayout(controls);

    error_ = NamedLabel("", "lblError", this);
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #b00000");
    error_->hide();
    previewColumn->addWidget(error_);
    previewColumn->addStretch(1);
    body->addLayout(previewColumn);

    auto* pages = new QTabWidget(this);
    pages->addTab(BuildCropPage(), "Crop");
    body->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = NamedButton(this, "Ok", "btnOk");
    QPushButton* cancel = NamedButton(this, "Cancel", "btnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    redraw_ = new QTimer(this);
    redraw_->setObjectName("Timer");
    redraw_->setInterval(kRedrawMilliseconds);

    // FrameDecoded only hands frames over from the decoding thread; this timer makes the picture
    // repaint on the GUI thread.
    connect(redraw_, &QTimer::timeout, picture_, qOverload<>(&QWidget::update));
    connect(play_, &QToolButton::clicked, this, [this] { Play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // ShowMargins blocks these signals, so only the user's steps reach MarginStepped and writing
    // the values back does not loop.
    for (QSpinBox* edit : {up_, left_, down_, right_})
        connect(edit, &QSpinBox::valueChanged, this, [this] { MarginStepped(); });
    // The keyboard seeks at once; the mouse seeks where it lets go of the thumb.
    connect(seekBar_, &QSlider::valueChanged, this, [this](int value) {
        if (!seekBar_->Held())
            SeekTo(value);
    });
    seekBar_->onReleased = [this](int value) {
        SeekTo(value);
    };
    tracker_->onMousePressed = [this](QMouseEvent& event) {
        TrackerPressed(event);
    };
    tracker_->onMouseMoved = [this](QMouseEvent& event) {
        TrackerDragged(event);
    };
    // Releasing the left button ends the drag; later moves are ignored until the next press.
    tracker_->onMouseReleased = [this](QMouseEvent& event) {
        if (event.button() == Qt::LeftButton)
            drag_.Dragged = TrackerZone::Outside;
    };
}

QWidget* CropDialog::BuildCropPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox("Crop Size", page);
    group->setObjectName("grpCropSize");
    auto* grid = new QGridLayout(group);
    up_ = MarginEdit("spedUp", group);
    left_ = MarginEdit("spedLeft", group);
    down_ = MarginEdit("spedDown", group);
    right_ = MarginEdit("spedRight", group);
    grid->addWidget(NamedLabel("Up", "lblUp", group), 0, 0);
    grid->addWidget(up_, 0, 1);
    grid->addWidget(NamedLabel("Left", "lblLeft", group), 1, 0);
    grid->addWidget(left_, 1, 1);
    grid->addWidget(NamedLabel("Down", "lblDown", group), 2, 0);
    grid->addWidget(down_, 2, 1);
    grid->addWidget(NamedLabel("Right", "lblRight", group), 3, 0);
    grid->addWidget(right_, 3, 1);
    layout->addWidget(group);

    auto* resets = new QHBoxLayout;
    QPushButton* reset = NamedButton(page, "Reset", "btnReset");
    QPushButton* defaults = NamedButton(page, "&Default", "btnDefault");
    resets->addWidget(reset);
    resets->addWidget(defaults);
    layout->addLayout(resets);

    // The zoom mode travels through the dialog unseen.
    auto* zoomCaption = NamedLabel("Zoom", "lblZoom", page);
    // The selector stays hidden, yet Commit still reads its current item.
    zoom_ = new QComboBox(page);
    zoom_->setObjectName("cmbZoom");
    zoom_->addItems({"Full screen", "Letterbox"});
    zoomCaption->hide();
    zoom_->hide();
    layout->addWidget(zoomCaption);
    layout->addWidget(zoom_);

    // The player's own window: it has to draw somewhere, but the preview shows the hooked frames.
    playerWindow_ = new VideoPanel(page);
    playerWindow_->setObjectName("pan1");
    // The panel is hidden and only 16 by 16 pixels, so it takes no room in the page.
    playerWindow_->setFixedSize(16, 16);
    playerWindow_->hide();
    layout->addStretch(1);

    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // Default does the same as Reset.
    connect(defaults, &QPushButton::clicked, this, [this] { Reset(); });
    return page;
}

// Runs in the constructor and again in each Prepare, so a load that failed once is tried again on
// the next open.
bool CropDialog::LoadLibraries()
{
    return LoadPlayerLibraries(player_, executableFolder_);
}

// Prepare runs first, so the widgets and the player are ready before the dialog shows.
void CropDialog::Open(JobRecord& job)
{
    Prepare(job);
    open();
}

int CropDialog::Exec(JobRecord& job)
{
    Prepare(job);
    return exec();
}

void CropDialog::AttachToPlayer()
{
    // The size arguments are ignored; ShowOpenedFile reads the picture's size from the probe.
    player_.SetOnFileOpen(
        [this](Player&, std::int64_t duration, int, int, int&, int&) { FileOpened(duration); });
    player_.SetOnPosition([this](Player&, std::int64_t pts) { PositionChanged(pts); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });
    player_.SetOnOpenFailed([this](Player&, const std::string& message) { OpenFailed(message); });
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t) { FrameDecoded(picture); });
}

// Once this returns no handler of the dialog runs on the player's threads.
void CropDialog::DetachFromPlayer()
{
    player_.SetOnHook(nullptr);
    player_.SetOnFileOpen(nullptr);
    player_.SetOnOpenFailed(nullptr);
    player_.SetOnPosition(nullptr);
    player_.SetOnState(nullptr);
}

// Returns the dialog to its empty state, stops the player before replacing edits_, then opens the
// source. On failure the error shows and both buttons stay disabled; on success the preview plays
// and only Pause is enabled.
void CropDialog::Prepare(JobRecord& job)
{
    setFixedSize(kWidth, kHeight);
    sourceName_->clear();
    position_->clear();
    length_->clear();
    error_->clear();
    error_->hide();
    paused_ = true;
    stopped_ = true;
    job_ = &job;
    opened_ = false;
    ShowZoom(job.Zoom);
    // The hook reads the copy from the player's thread; the player is stopped while it changes.
    player_.Stop(true);
    edits_ = job.Edits;
    // The tracker stays hidden and the edits disabled until the file-open event reports a size.
    picture_->Clear();
    ShowNoPicture();
    AttachToPlayer();
    redraw_->start();

    if (!LoadLibraries() || !player_.Open(job.SourceFile, playerWindow_, false)) {
        OpenFailed(player_.LastErrMsg());
        return;
    }
    opened_ = true;
    paused_ = false;
    stopped_ = false;
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

// With opened_ false, Commit leaves the job's margins as they were.
void CropDialog::OpenFailed(const std::string& message)
{
    opened_ = false;
    play_->setEnabled(false);
    pause_->setEnabled(false);
    error_->setText(QString::fromStdString(message));
    error_->show();
}

// What the open file tells: the picture's size and the length.
void CropDialog::ShowOpenedFile()
{
    // job_ stays null until the first Prepare.
    if (!job_)
        return;
    const JobRecord& job = *job_;
    MediaProbe& probe = player_.Probe();
    // Without a video stream, or with a zero width or height, the tracker stays hidden and the
    // margins stay zero and disabled.
    if (probe.VideoStreamCount() > 0) {
        const VideoStreamInfo video = probe.GetVideoStreamInfo(probe.VideoStreamIndex());
        if (video.Width > 0 && video.Height > 0)
            ShowPicture(QSize(video.Width, video.Height), job);
    }
    sourceName_->setText(
        QString::fromStdString(ShortSourceName(job.SourceFile, kLongestWholeName, kKeptCharacters)));
    length_->setText(QString::fromStdString(DurationText(probe.GetFileStreamInfo().Duration)));
    tracker_->update();
}

void CropDialog::ShowZoom(const std::string& zoom)
{
    zoom_->setCurrentIndex(ZoomItemFor(zoom));
}

// frame_ is where the source, fitted into the 370 by 253 picture, lies. The job's stored view
// margins are clamped to it and shown, and the tracker is then placed from last_, which
// ShowMargins has just set.
void CropDialog::ShowPicture(QSize source, const JobRecord& job)
{
    source_ = source;
    frame_ = FrameRectangle(source, QRect(0, 0, kPictureWidth, kPictureHeight));
    picture_->SetFrame(player_.CurrentFrame());
    picture_->update();
    // Bounded reads frame_ and source_, so both must be set before this call.
    ShowMargins(Bounded({job.CropTopView, job.CropLeftView, job.CropBottomView, job.CropRightView}));
    PlaceTracker(last_);
    for (QSpinBox* edit : {up_, left_, down_, right_})
        edit->setEnabled(true);
    tracker_->setEnabled(true);
    tracker_->show();
}

void CropDialog::ShowNoPicture()
{
    // An empty frame_ makes TrackerDragged and Reset skip all tracker work.
    source_ = {};
    frame_ = {};
    drag_.Dragged = TrackerZone::Outside;
    tracker_->setEnabled(false);
    tracker_->hide();
    ShowMargins({});
    for (QSpinBox* edit : {up_, left_, down_, right_})
        edit->setEnabled(false);
}

ViewMargins CropDialog::Margins() const
{
    return {up_->value(), left_->value(), down_->value(), right_->value()};
}

// Each maximum is raised first so that setValue is not clamped by the previous bounds, and
// negative values become 0; UpdateMarginBounds then tightens the maximums again.
void CropDialog::ShowMargins(const ViewMargins& margins)
{
    for (auto [edit, value] : {std::pair{up_, margins.Up}, std::pair{left_, margins.Left},
                               std::pair{down_, margins.Down}, std::pair{right_, margins.Right}}) {
        const QSignalBlocker quiet(edit);
        edit->setMaximum(std::numeric_limits<int>::max());
        edit->setValue(std::max(0, value));
    }
    // last_ is read back from the edits, so it holds what they actually show.
    last_ = Margins();
    UpdateMarginBounds();
}

// Each edit's maximum is the LargestMargin left beside its opposite edit's current value, but
// never below its own value.
void CropDialog::UpdateMarginBounds()
{
    const int height = frame_.height();
    const int width = frame_.width();
    // Up and Down bound each other on the frame height; Left and Right bound each other on the
    // width.
    for (auto [edit, opposite, frameSide, sourceSide] :
         {std::tuple{up_, down_, height, source_.height()}, std::tuple{down_, up_, height, source_.height()},
          std::tuple{left_, right_, width, source_.width()},
          std::tuple{right_, left_, width, source_.width()}}) {
        const QSignalBlocker quiet(edit);
        // Taking the larger with the edit's own value keeps the spin box from clamping, and so
        // changing, a value that already exceeds the new bound.
        edit->setMaximum(std::max(edit->value(), LargestMargin(opposite->value(), frameSide, sourceSide)));
    }
}

// Stored margins that keep too little (from an older build or a hand-edited record) are cut down, the
// far side first.
ViewMargins CropDialog::Bounded(ViewMargins margins) const
{
    const int height = frame_.height();
    const int width = frame_.width();
    // Up and Left are bounded with nothing opposite; Down and Right then get only what those
    // leave.
    margins.Up = std::clamp(margins.Up, 0, LargestMargin(0, height, source_.height()));
    margins.Down = std::clamp(margins.Down, 0, LargestMargin(margins.Up, height, source_.height()));
    margins.Left = std::clamp(margins.Left, 0, LargestMargin(0, width, source_.width()));
    margins.Right = std::clamp(margins.Right, 0, LargestMargin(margins.Left, width, source_.width()));
    return margins;
}

void CropDialog::PlaceTracker(const ViewMargins& margins)
{
    tracker_->setGeometry(TrackerBounds(frame_, margins));
    // The press position is refreshed as well, so the next drag starts from where the tracker was
    // placed.
    drag_.PressTopLeft = tracker_->pos();
}

// A step becomes the accepted margins, moves the tracker and recomputes the opposite edit's
// maximum.
void CropDialog::MarginStepped()
{
    const ViewMargins margins = Margins();
    last_ = margins;
    PlaceTracker(margins);
    UpdateMarginBounds();
}

void CropDialog::Reset()
{
    ShowMargins({});
    // With no picture frame_ is empty, so there is no place to put the tracker.
    if (!frame_.isEmpty())
        PlaceTracker(last_);
}

// Only the left button starts a drag; it records the tracker's position at the press and the zone
// grabbed, which the clamping helpers use.
void CropDialog::TrackerPressed(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    drag_.PressTopLeft = tracker_->pos();
    drag_.Dragged = ZoneAt(tracker_->size(), event.position().toPoint());
}

// The tracker has already followed the pointer; what it shows is put back within the frame and the
// bounds, and the spin edits follow it.
void CropDialog::TrackerDragged(const QMouseEvent&)
{
    if (drag_.Dragged == TrackerZone::Outside || frame_.isEmpty())
        return;
    // Hands the margins accepted before this move to the clamping helpers.
    drag_.Last = last_;
    // The dragged rectangle is first kept within the frame, then turned into margins and bounded
    // against the frame and source sizes.
    const QRect dragged = KeptWithinFrame(tracker_->geometry(), drag_, frame_);
    const ViewMargins margins = KeptWithinBounds(MarginsOf(frame_, dragged), drag_, frame_.size(), source_);
    const QRect bounds = TrackerBounds(frame_, margins);
    // The geometry is set only when it differs, so the tracker does not move again needlessly.
    if (bounds != tracker_->geometry())
        tracker_->setGeometry(bounds);
    ShowMargins(margins);
}

// Without a picture nothing was shown to choose from: the job keeps its margins. A source without video
// has none to keep.
void CropDialog::Commit()
{
    if (job_) {
        JobRecord& job = *job_;
        if (opened_) {
            const ViewMargins margins = Margins();
            job.CropTopView = margins.Up;
            job.CropLeftView = margins.Left;
            job.CropBottomView = margins.Down;
            job.CropRightView = margins.Right;
            // The view margins are converted into source pixels from the frame size and the source
            // size.
            job.Edits.Crop = SourceMargins(margins, frame_.size(), source_);
        }
        // With no item selected (index -1), the stored zoom value such as "orig" stays unchanged.
        if (zoom_->currentIndex() == kFullScreen)
            job.Zoom = "full";
        else if (zoom_->currentIndex() == kLetterbox)
            job.Zoom = "lbox";
    }
    accept();
}

// OK, Cancel and closing all end here: the timer stops, stopped_ makes FrameDecoded drop frames,
// and the handlers are detached before the player stops.
void CropDialog::done(int result)
{
    redraw_->stop();
    stopped_ = true;
    DetachFromPlayer();
    player_.Stop(false);
    QDialog::done(result);
}

void CropDialog::Play()
{
    // A paused preview resumes; a stopped one, with a job, reopens the source from the start.
    if (paused_) {
        player_.Resume();
        paused_ = false;
        stopped_ = false;
        play_->setEnabled(false);
        pause_->setEnabled(true);
    } else if (stopped_ && job_) {
        if (!player_.Open(job_->SourceFile, playerWindow_, false)) {
            OpenFailed(player_.LastErrMsg());
            return;
        }
        paused_ = false;
        stopped_ = false;
        play_->setEnabled(false);
        pause_->setEnabled(true);
    }
}

void CropDialog::Pause()
{
    paused_ = true;
    stopped_ = false;
    player_.Pause();
    play_->setEnabled(true);
    pause_->setEnabled(false);
}

// Maps the bar value linearly onto the duration: with a maximum of 376 and a duration of
// 60,000,000 microseconds, value 188 seeks to 30,000,000.
void CropDialog::SeekTo(int barValue)
{
    const int maximum = seekBar_->maximum();
    // The check uses integer division, so a value of 0, or any target that rounds down to 0, does
    // not seek.
    if (maximum <= 0 || duration_ * barValue / maximum <= 0)
        return;
    player_.Seek(0, false, static_cast<std::int64_t>(static_cast<double>(barValue) / maximum * duration_));
}

void CropDialog::FileOpened(std::int64_t duration)
{
    duration_ = duration;
    length_->setText(SecondsClock(duration));
    position_->setText("0.0");
    // Signals are blocked so that setting the value to 0 does not seek.
    const QSignalBlocker opening(seekBar_);
    seekBar_->setTickPosition(QSlider::NoTicks);
    seekBar_->setTickInterval(5);
    // One bar step per pixel of the bar's width, and at least 1.
    seekBar_->setMaximum(std::max(1, seekBar_->width()));
    seekBar_->SetSelection(0, 0);
    // The thumb stays hidden when the duration is zero or unknown.
    seekBar_->SetThumbVisible(duration > 0);
    seekBar_->setValue(0);
    ShowOpenedFile();
}

void CropDialog::PositionChanged(std::int64_t pts)
{
    position_->setText(SecondsClock(pts));
}

// At the end the preview waits at the start, paused, until Play.
void CropDialog::StateChanged(PlayState state)
{
    if (state == PlayState::Pause) {
        paused_ = true;
        stopped_ = false;
        play_->setEnabled(true);
        pause_->setEnabled(false);
    } else if (state == PlayState::End) {
        play_->setEnabled(true);
        pause_->setEnabled(false);
        stopped_ = true;
        player_.Seek(0, false, 0);
        player_.Pause();
    }
}

// Runs on the decoding thread and drops frames unless the preview plays. It draws the job's edits
// and crop outline into the bitmap before handing it to the picture.
void CropDialog::FrameDecoded(Bitmap& picture)
{
    if (paused_ || stopped_)
        return;
    RenderFrame(picture, edits_);
    // The outline is the crop stored in edits_ at Prepare, not the one being dragged; Commit
    // updates job.Edits and leaves edits_ as it is.
    DrawCropOutline(picture, edits_.Crop, CropOutlineVariant::TrimAndCrop);
    picture_->SetFrame(picture);
}

} // namespace varno::ui
