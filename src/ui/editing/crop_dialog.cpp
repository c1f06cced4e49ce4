/*
 * Shows one job's source through the shared Preview, with a RectangleTracker over the picture and
 * four margin spin edits that follow each other. Prepare attaches the view and opens the source;
 * the view's onOpened callback reaches FileOpened, which sets the frame and loads the job's stored
 * margins through ShowPicture. Margins change either in the spin edits (MarginStepped) or by
 * dragging the tracker (TrackerDragged); both paths move the tracker and recompute the edits'
 * maxima, and last_ keeps the latest margins. Commit writes the margins and the zoom to the job,
 * and done detaches the view however the dialog ends.
 */
#include "ui/editing/crop_dialog.h"

#include "render/crop_outline.h"
#include "render/fitted_drawing.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/preview_column_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/number_field.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace varno::ui {

namespace {
constexpr int kSeekBarWidth = 376;
constexpr int kSourceNameWidth = 290;

// The values match the order of the zoom box's items, "Full screen" then "Letterbox".
enum ZoomItem
{
    kNoZoomItem = -1,
    kFullScreen = 0,
    kLetterbox = 1,
};

// "orig" and "cent" have no item: the selector shows none and OK keeps them.
int ZoomItemFor(const std::string& zoom)
{
    // For example, "center" gives item 1 (Letterbox), while "full" or any unknown text gives item
    // 0.
    if (zoom == "lbox" || zoom == "center")
        return kLetterbox;
    if (zoom == "orig" || zoom == "cent")
        return kNoZoomItem;
    return kFullScreen;
}

// Typed or stepped; a typed number beyond the bounds the margins keep is brought back within them.
QSpinBox* MarginEdit(const char* name, QWidget* parent)
{
    // Each edit's real maximum is set later by ShowMargins and UpdateMarginBounds.
    return new NumberField(parent, name, 0, 0);
}
} // namespace

CropDialog::CropDialog(Preview& preview, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), preview_(preview)
{
    setObjectName("frmCrop");
    setWindowTitle("Crop");
    BuildLayout();
    // Set after BuildLayout, because that is where seekBar_ is created.
    view_.Bar = seekBar_;
    // Reports the video panel's size back through the out parameters as the screen size.
    view_.onOpened = [this](const PreviewFile& file, int& screenWidth, int& screenHeight) {
        FileOpened(file);
        screenWidth = panel_->width();
        screenHeight = panel_->height();
    };
    view_.onFailed = [this](const std::string& message) {
        OpenFailed(message);
    };
    view_.onPosition = [this](std::int64_t pts) {
        position_->setText(PreviewTimeText(pts));
    };
    // At the end of playback only Play can be pressed.
    view_.onEnd = [this] {
        play_->setEnabled(true);
        pause_->setEnabled(false);
    };
}

CropDialog::~CropDialog()
{
    preview_.Detach(view_);
}

void CropDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* previewColumn = new QVBoxLayout;
    sourceName_ = AddSourceNameLine(this, *previewColumn, kSourceNameWidth);

    picture_ = new QWidget(this);
    picture_->setObjectName("imgPreview");
    picture_->setFixedSize(kPictureWidth, kPictureHeight);
    picture_->setAutoFillBackground(true);
    QPalette background = picture_->palette();
    background.setColor(QPalette::Window, QColor(PreviewBackground));
    picture_->setPalette(background);
    previewColumn->addWidget(picture_);
    // The panel and the tracker are both children of picture_, and both stay hidden until a
    // picture's size is known.
    panel_ = new VideoPanel(picture_);
    panel_->setObjectName("pnlPicture");
    panel_->SetEmptyColour(QColor(PreviewBackground));
    panel_->hide();
    tracker_ = new RectangleTracker(picture_);
    tracker_->setObjectName("RectTracker");
    tracker_->hide();

    const PreviewColumnControls controls = AddPreviewColumnControls(this, *previewColumn, kSeekBarWidth);
    seekBar_ = controls.Bar;
    play_ = controls.Play;
    pause_ = controls.Pause;
    position_ = controls.Position;
    length_ = controls.Length;
    error_ = controls.Error;
    previewColumn->addStretch(1);
    body->addLayout(previewColumn);

    auto* pages = new QTabWidget(this);
    pages->addTab(BuildCropPage(), "Crop");
    body->addWidget(pages, 1);

    const DialogButtons buttons = AddOkCancelButtons(this, layout, "Ok", "Cancel");
    QPushButton* ok = buttons.Ok;
    QPushButton* cancel = buttons.Cancel;

    connect(play_, &QToolButton::clicked, this, [this] { Play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each spin edit change goes through MarginStepped. ShowMargins and UpdateMarginBounds block
    // these signals, so their own changes do not loop back.
    for (QSpinBox* edit : {up_, left_, down_, right_})
        connect(edit, &QSpinBox::valueChanged, this, [this] { MarginStepped(); });
    tracker_->onMousePressed = [this](QMouseEvent& event) {
        TrackerPressed(event);
    };
    tracker_->onMouseMoved = [this](QMouseEvent& event) {
        TrackerDragged(event);
    };
    // A left-button release ends the drag: TrackerDragged ignores moves while Dragged is Outside.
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
    zoom_ = new QComboBox(page);
    zoom_->setObjectName("cmbZoom");
    zoom_->addItems({"Full screen", "Letterbox"});
    // The zoom box stays hidden but still holds the job's zoom, which Commit reads.
    zoomCaption->hide();
    zoom_->hide();
    layout->addWidget(zoomCaption);
    layout->addWidget(zoom_);

    layout->addStretch(1);

    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // Default does the same as Reset and clears every margin.
    connect(defaults, &QPushButton::clicked, this, [this] { Reset(); });
    return page;
}

void CropDialog::Open(JobRecord& job)
{
    Prepare(job);
    open();
}

// Blocks until the dialog closes, whereas Open shows it and returns at once.
int CropDialog::Exec(JobRecord& job)
{
    Prepare(job);
    return exec();
}

void CropDialog::Prepare(JobRecord& job)
{
    setFixedSize(kWidth, kHeight);
    sourceName_->clear();
    position_->clear();
    length_->clear();
    error_->clear();
    error_->hide();
    // Kept as a pointer until Commit, so the job must outlive the dialog's showing.
    job_ = &job;
    // Stays false until the source opens; while it is false, Commit leaves the job's margins
    // alone.
    opened_ = false;
    ShowZoom(job.Zoom);
    preview_.Attach(view_);
    // The panel is given the picture's shape, so the picture fills it and lies under the tracker.
    preview_.SetFillSurface(true);
    preview_.SetLayers(PreviewLayers{job.Edits, CropOutlineVariant::TrimAndCrop});
    // Edits and tracker are disabled until FileOpened supplies the frame size.
    ShowNoPicture();
    // On failure the source name stays empty and nothing plays.
    if (!OpenSource())
        return;
    opened_ = true;
    sourceName_->SetFullText(QString::fromStdString(job.SourceFile));
    tracker_->update();
}

// The length and the picture's place follow the file-open event.
bool CropDialog::OpenSource()
{
    // The run places subtitles inside the cropped picture: over the whole one they would mislead.
    preview_.SetSubtitles(std::nullopt);
    if (!preview_.Open(job_->SourceFile, *panel_, false))
        return false;
    play_->setEnabled(false);
    pause_->setEnabled(true);
    return true;
}

// The file could not be opened (at once or later): the error shows and nothing plays.
void CropDialog::OpenFailed(const std::string& message)
{
    opened_ = false;
    sourceName_->SetFullText({});
    play_->setEnabled(false);
    pause_->setEnabled(false);
    error_->setText(QString::fromStdString(message));
    error_->show();
}

void CropDialog::ShowZoom(const std::string& zoom)
{
    zoom_->setCurrentIndex(ZoomItemFor(zoom));
}

void CropDialog::ShowPicture(QSize source, const JobRecord& job)
{
    source_ = source;
    const QRect area(0, 0, kPictureWidth, kPictureHeight);
    // frame_ is where the picture lies in the preview area, and all tracker and margin figures are
    // measured in it.
    frame_ = FrameRectangle(source, area);
    panel_->Place(FitRectKeepAspect(source, area));
    panel_->show();
    // Called only after source_ and frame_ are set, because Bounded measures against both.
    ShowMargins(Bounded({job.CropTopView, job.CropLeftView, job.CropBottomView, job.CropRightView}));
    // last_ now holds the bounded margins that ShowMargins has just shown.
    PlaceTracker(last_);
    for (QSpinBox* edit : {up_, left_, down_, right_})
        edit->setEnabled(true);
    tracker_->setEnabled(true);
    tracker_->show();
    // Raised so the tracker lies over the video panel and receives the mouse.
    tracker_->raise();
}

void CropDialog::ShowNoPicture()
{
    // An empty frame makes TrackerDragged ignore moves and Reset skip placing the tracker.
    source_ = {};
    frame_ = {};
    drag_.Dragged = TrackerZone::Outside;
    panel_->hide();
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

void CropDialog::ShowMargins(const ViewMargins& margins)
{
    for (auto [edit, value] : {std::pair{up_, margins.Up}, std::pair{left_, margins.Left},
                               std::pair{down_, margins.Down}, std::pair{right_, margins.Right}}) {
        const QSignalBlocker quiet(edit);
        // The maximum is lifted before setValue, so an earlier, tighter maximum cannot clip the
        // new value; UpdateMarginBounds then tightens it again. A negative value is shown as 0.
        edit->setMaximum(std::numeric_limits<int>::max());
        edit->setValue(std::max(0, value));
    }
    last_ = Margins();
    UpdateMarginBounds();
}

void CropDialog::UpdateMarginBounds()
{
    const int height = frame_.height();
    const int width = frame_.width();
    for (auto [edit, opposite, frameSide, sourceSide] :
         {std::tuple{up_, down_, height, source_.height()}, std::tuple{down_, up_, height, source_.height()},
          std::tuple{left_, right_, width, source_.width()},
          std::tuple{right_, left_, width, source_.width()}}) {
        const QSignalBlocker quiet(edit);
        // Taking the larger value means a new maximum never clips the current value: if Up is 10
        // and the largest allowed is 5, the maximum stays 10.
        edit->setMaximum(std::max(edit->value(), LargestMargin(opposite->value(), frameSide, sourceSide)));
    }
}

// Stored margins that keep too little (from an older build or a hand-edited record) are cut down, the
// far side first.
ViewMargins CropDialog::Bounded(ViewMargins margins) const
{
    const int height = frame_.height();
    const int width = frame_.width();
    // Up and Left are each bounded with the opposite side taken as 0; Down and Right are then
    // bounded using the already clamped Up and Left.
    margins.Up = std::clamp(margins.Up, 0, LargestMargin(0, height, source_.height()));
    margins.Down = std::clamp(margins.Down, 0, LargestMargin(margins.Up, height, source_.height()));
    margins.Left = std::clamp(margins.Left, 0, LargestMargin(0, width, source_.width()));
    margins.Right = std::clamp(margins.Right, 0, LargestMargin(margins.Left, width, source_.width()));
    return margins;
}

void CropDialog::PlaceTracker(const ViewMargins& margins)
{
    tracker_->setGeometry(TrackerBounds(frame_, margins));
    // The press position is reset, so a later drag starts from where the tracker now is.
    drag_.PressTopLeft = tracker_->pos();
}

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
    if (!frame_.isEmpty())
        PlaceTracker(last_);
}

void CropDialog::TrackerPressed(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    drag_.PressTopLeft = tracker_->pos();
    // Records which zone of the tracker the press hit; that zone decides how TrackerDragged reads
    // the move.
    drag_.Dragged = ZoneAt(tracker_->size(), event.position().toPoint());
}

// The tracker has already followed the pointer; what it shows is put back within the frame and the
// bounds, and the spin edits follow it.
void CropDialog::TrackerDragged(const QMouseEvent&)
{
    if (drag_.Dragged == TrackerZone::Outside || frame_.isEmpty())
        return;
    // The margins from before this move are handed to KeptWithinBounds together with the drag
    // state.
    drag_.Last = last_;
    const QRect dragged = KeptWithinFrame(tracker_->geometry(), drag_, frame_);
    const ViewMargins margins = KeptWithinBounds(MarginsOf(frame_, dragged), drag_, frame_.size(), source_);
    const QRect bounds = TrackerBounds(frame_, margins);
    // The tracker is moved only when the bounded rectangle differs from where the pointer left it.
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
            // Edits.Crop gets the margins scaled to source pixels, while the Crop*View fields keep
            // the margins as shown.
            job.Edits.Crop = SourceMargins(margins, frame_.size(), source_);
        }
        // With no item chosen (-1), the job's zoom stays as it was; for example, "orig" is kept.
        if (zoom_->currentIndex() == kFullScreen)
            job.Zoom = "full";
        else if (zoom_->currentIndex() == kLetterbox)
            job.Zoom = "lbox";
    }
    accept();
}

void CropDialog::done(int result)
{
    // done runs on accept, reject and closing, so the view is detached however the dialog ends.
    preview_.Detach(view_);
    QDialog::done(result);
}

void CropDialog::Play()
{
    if (preview_.IsOpen()) {
        preview_.Play();
        play_->setEnabled(false);
        pause_->setEnabled(true);
    } else if (job_) {
        OpenSource();
    }
}

void CropDialog::Pause()
{
    preview_.Pause();
    play_->setEnabled(true);
    pause_->setEnabled(false);
}

void CropDialog::FileOpened(const PreviewFile& file)
{
    length_->setText(PreviewLengthText(file.Duration));
    position_->setText(PreviewTimeText(0));
    seekBar_->setTickPosition(QSlider::NoTicks);
    seekBar_->setTickInterval(5);
    // A zero width or height leaves the picture hidden and the margins disabled.
    if (file.FrameWidth > 0 && file.FrameHeight > 0 && job_)
        ShowPicture(QSize(file.FrameWidth, file.FrameHeight), *job_);
}

} // namespace varno::ui
