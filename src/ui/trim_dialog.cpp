/*
 * A fixed-size dialog that previews a job's source file, lets the user pick start and end times,
 * and writes them back to the job's trim on OK. OpenFor resets the widgets and opens the file. The
 * player's callbacks then drive the rest: FileOpened loads the job's stored range, PositionChanged
 * and StateChanged update the labels, and the hook draws overlays on each picture. start_, end_
 * and duration_ hold times in the player's units, and BarPosition maps them onto the seek bar.
 * Reaching the end sets ended_, which suppresses overlays and position labels until Play.
 */
#include "ui/trim_dialog.h"

#include "jobs/trim_range.h"
#include "media/time_and_size_text.h"
#include "render/crop_outline.h"
#include "render/render_frame.h"
#include "ui/dialog_buttons.h"
#include "ui/file_info_texts.h"
#include "ui/job_columns.h"
#include "ui/job_list.h"
#include "ui/player_controls.h"
#include "ui/seek_bar.h"
#include "ui/video_panel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
constexpr int kWidth = 615;
constexpr int kHeight = 435;
constexpr int kPreviewWidth = 372;
constexpr int kPreviewHeight = 260;
// Passed to ShortSourceName as the longest name shown whole, followed by how many characters are
// kept of a longer one.
constexpr std::size_t kLongestWholeName = 50;
constexpr std::size_t kKeptCharacters = 44;
const QString kZeroTime = QStringLiteral("00:00:00");

// The time edits stay disabled: they only show times set through the buttons and never accept
// typing.
QLineEdit* TimeEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEnabled(false);
    return edit;
}

} // namespace

TrimDialog::TrimDialog(PlayerDevices devices, std::string executableFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      executableFolder_(std::move(executableFolder)), player_(std::move(devices))
{
    setObjectName("frmTrim");
    setWindowTitle("Trim");
    BuildLayout();
    player_.SetHook(true);
    // The player hands each picture to DrawOverlays, which paints the job's edits and crop outline
    // onto it.
    player_.SetOnHook([this](Player&, Bitmap& picture, std::int64_t) { DrawOverlays(picture); });
    // FileOpened writes the preview panel's size back through these references, so the player
    // renders at the panel's size.
    player_.SetOnFileOpen([this](Player&, std::int64_t duration, int, int, int& screenWidth,
                                 int& screenHeight) { FileOpened(duration, screenWidth, screenHeight); });
    player_.SetOnPosition([this](Player&, std::int64_t pts) { PositionChanged(pts); });
    player_.SetOnState([this](Player&, PlayState state) { StateChanged(state); });
    player_.SetOnOpenFailed([this](Player&, const std::string& message) { OpenFailed(message); });
    LoadLibraries();
}

TrimDialog::~TrimDialog()
{
    ReleasePlayer(player_);
}

void TrimDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    pages->addTab(page, "Trim");
    layout->addWidget(pages, 1);

    auto* pageLayout = new QVBoxLayout(page);
    auto* source = new QHBoxLayout;
    source->addWidget(NamedLabel("Source Name:", "lbl1", page));
    sourceName_ = NamedLabel("", "lblSourceName", page);
    sourceName_->setFixedWidth(290);
    source->addWidget(sourceName_);
    source->addStretch(1);
    pageLayout->addLayout(source);

    auto* body = new QHBoxLayout;
    auto* playerColumn = new QVBoxLayout;
    preview_ = new VideoPanel(page);
    preview_->setObjectName("imgPreview");
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    playerColumn->addWidget(preview_);
    seekBar_ = new SeekBar(page);
    seekBar_->setObjectName("trcPreview");
    seekBar_->setFixedWidth(kPreviewWidth);
    playerColumn->addWidget(seekBar_);
    auto* controls = new QHBoxLayout;
    play_ = PlayerButton(page, "imgbtnPlay", "play", QStyle::SP_MediaPlay);
    pause_ = PlayerButton(page, "imgbtnpause", "pause", QStyle::SP_MediaPause);
    controls->addWidget(play_);
    controls->addWidget(pause_);
    position_ = NamedLabel("", "lblPTS", page);
    position_->setMinimumWidth(138);
    length_ = NamedLabel("", "lblLength", page);
    length_->setMinimumWidth(140);
    controls->addWidget(position_);
    controls->addWidget(length_);
    controls->addStretch(1);
    playerColumn->addLayout(controls);
    error_ = NamedLabel("", "lblError", page);
    error_->setWordWrap(true);
    error_->setStyleSheet("color: #b00000");
    error_->hide();
    playerColumn->addWidget(error_);
    playerColumn->addStretch(1);
    body->addLayout(playerColumn);

    auto* times = new QGridLayout;
    auto addTime = [&](int row, const char* caption, const char* captionName, const char* formatName,
                       QLineEdit* edit, QPushButton* set) {
        times->addWidget(NamedLabel(caption, captionName, page), row * 2, 0);
        times->addWidget(NamedLabel("(HH:MM:SS)", formatName, page), row * 2, 1);
        // An edit without an Ok button spans both columns.
        times->addWidget(edit, row * 2 + 1, 0, 1, set ? 1 : 2);
        if (set) {
            set->setFixedWidth(40);
            times->addWidget(set, row * 2 + 1, 1);
        }
    };
    startEdit_ = TimeEdit("edtStart", page);
    endEdit_ = TimeEdit("edtEnd", page);
    lengthEdit_ = TimeEdit("edtTrimLength", page);
    // A disabled edit still reads clearly: black on the light face colour.
    lengthEdit_->setStyleSheet("QLineEdit:disabled { color: black; background: #f0f0f0; }");
    QPushButton* setStart = NamedButton(page, "&Ok", "btnOk1");
    QPushButton* setEnd = NamedButton(page, "&Ok", "btnOk2");
    addTime(0, "Set Start Time:", "Label2", "lbl4", startEdit_, setStart);
    addTime(1, "Set End Time:", "Label1", "lbl5", endEdit_, setEnd);
    addTime(2, "Trim Length:", "Label3", "lbl6", lengthEdit_, nullptr);
    auto* resets = new QHBoxLayout;
    QPushButton* reset = NamedButton(page, "&Reset", "btnReset");
    QPushButton* defaults = NamedButton(page, "&Default", "btnDefault");
    resets->addWidget(reset);
    resets->addWidget(defaults);
    times->addLayout(resets, 6, 0, 1, 2);
    times->setRowStretch(7, 1);
    body->addLayout(times, 1);
    pageLayout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = NamedButton(this, "Ok", "btnOk");
    QPushButton* cancel = NamedButton(this, "Cancel", "btnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(play_, &QToolButton::clicked, this, [this] { Play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
    connect(setStart, &QPushButton::clicked, this, [this] { SetStart(); });
    connect(setEnd, &QPushButton::clicked, this, [this] { SetEnd(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // Reset and Default both restore the whole file as the range.
    connect(defaults, &QPushButton::clicked, this, [this] { Reset(); });
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The player seeks only when the thumb is released, and only once the bar has a positive
    // maximum to scale against.
    seekBar_->onReleased = [this](int value) {
        if (seekBar_->maximum() > 0)
            player_.Seek(0, false, SeekTarget(value, seekBar_->maximum(), duration_));
    };
}

bool TrimDialog::LoadLibraries()
{
    return LoadPlayerLibraries(player_, executableFolder_);
}

void TrimDialog::OpenFor(QTreeWidget& jobs)
{
    setFixedSize(kWidth, kHeight);
    sourceName_->clear();
    position_->clear();
    length_->clear();
    error_->clear();
    error_->hide();
    // Clearing row_ and opened_ first means Commit leaves the job untouched if there is no focused
    // row, the libraries fail to load, or the file never opens.
    row_ = nullptr;
    opened_ = false;
    // open() shows the dialog window-modal and returns at once, so the file is opened while the
    // dialog is already visible.
    open();

    JobRow* row = FocusedJob(jobs);
    if (!row || !LoadLibraries())
        return;
    row_ = row;
    const JobRecord& job = row->Record();
    // The overlays read the copy from the player's thread; the player is stopped while it changes.
    player_.Stop(true);
    edits_ = job.Edits;
    // Cleared so that position labels and overlays resume for the new file.
    ended_ = false;
    if (!player_.Open(job.SourceFile, preview_, false)) {
        OpenFailed(player_.LastErrMsg());
        return;
    }
    // The buttons are set for a running preview: only Pause is enabled.
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

void TrimDialog::OpenFailed(const std::string& message)
{
    error_->setText(QString::fromStdString(message));
    error_->show();
}

// The job's range, once the file's duration is known.
void TrimDialog::ShowJobRange()
{
    // FileOpened can arrive without a row chosen by OpenFor; the range then stays as FileOpened
    // reset it.
    if (!row_)
        return;
    const JobRecord& job = row_->Record();
    opened_ = true;
    sourceName_->setText(
        QString::fromStdString(ShortSourceName(job.SourceFile, kLongestWholeName, kKeptCharacters)));
    // A negative TrimStart means no start was stored, and start_ keeps the 0 that FileOpened set.
    if (job.TrimStart >= 0)
        start_ = job.TrimStart;
    // A TrimStart of 10 with a TrimLength of 5 gives an end_ of 15. A TrimLength of zero or less
    // selects up to the file's full duration.
    end_ = job.TrimLength > 0 ? job.TrimStart + job.TrimLength : duration_;
    ShowRange();
    SetSelectionFromRange();
}

void TrimDialog::FileOpened(std::int64_t duration, int& screenWidth, int& screenHeight)
{
    screenWidth = preview_->width();
    screenHeight = preview_->height();
    duration_ = duration;
    startEdit_->setText(kZeroTime);
    endEdit_->setText(kZeroTime);
    lengthEdit_->setText(kZeroTime);
    start_ = 0;
    end_ = 0;
    length_->setText("Duration:    " + PreviewTimeText(duration));
    position_->setText("0.0");
    seekBar_->setSingleStep(1);
    // The bar's maximum is its pixel width, at least 1, so each step is one pixel. For example, a
    // 372-pixel bar over a 744-second file makes each step 2 seconds.
    seekBar_->setMaximum(std::max(1, seekBar_->width()));
    seekBar_->SetSelection(0, 0);
    // With no known duration the thumb is hidden, since no time can be mapped onto the bar.
    seekBar_->SetThumbVisible(duration > 0);
    seekBar_->setEnabled(true);
    seekBar_->setValue(0);
    ShowJobRange();
}

void TrimDialog::PositionChanged(std::int64_t pts)
{
    // At the end the labels read zero until Play, whatever the rewind to the start reports.
    if (ended_)
        return;
    position_->setText("Time:    " + PreviewTimeText(pts));
}

// At the end the preview waits paused at the start until Play.
void TrimDialog::StateChanged(PlayState state)
{
    if (state != PlayState::End)
        return;
    // Before the rewind, so that its picture is already drawn plain.
    ended_ = true;
    // The bar and the player are both rewound, then the player is paused so the start picture
    // waits there.
    seekBar_->setValue(0);
    player_.Seek(kSeekAny, false, 0);
    player_.Pause();
    play_->setEnabled(true);
    pause_->setEnabled(false);
    seekBar_->SetSelection(0, 0);
    seekBar_->setEnabled(false);
    position_->setText(kZeroTime);
    length_->setText(kZeroTime);
}

void TrimDialog::Play()
{
    // The overlays come back with the playback.
    ended_ = false;
    player_.Resume();
    play_->setEnabled(false);
    pause_->setEnabled(true);
    seekBar_->setEnabled(true);
}

void TrimDialog::Pause()
{
    player_.Pause();
    pause_->setEnabled(false);
    play_->setEnabled(true);
}

int TrimDialog::BarPosition(std::int64_t time) const
{
    // A time of 300 in a 600-long file on a bar with maximum 372 maps to 186. The product is taken
    // in 64 bits before dividing, and a zero duration maps every time to 0.
    return duration_ > 0 ? static_cast<int>(time * seekBar_->maximum() / duration_) : 0;
}

void TrimDialog::ShowRange()
{
    startEdit_->setText(PreviewTimeText(start_));
    endEdit_->setText(PreviewTimeText(end_));
    lengthEdit_->setText(PreviewTimeText(end_ - start_));
}

void TrimDialog::SetSelectionFromRange()
{
    seekBar_->SetSelection(BarPosition(start_), BarPosition(end_));
}

void TrimDialog::SetStart()
{
    const std::int64_t position = player_.Position();
    // A position of zero or less is ignored; only Reset or Default bring the start back to 0.
    if (position <= 0)
        return;
    start_ = position;
    startEdit_->setText(PreviewTimeText(position));
    // The selection marks the chosen times, wherever the thumb was last left.
    seekBar_->SetSelection(BarPosition(start_), seekBar_->SelectionEnd());
}

void TrimDialog::SetEnd()
{
    const std::int64_t position = player_.Position();
    if (position <= 0)
        return;
    end_ = position;
    endEdit_->setText(PreviewTimeText(position));
    // The length is rewritten only when the end lies after the start; otherwise the length edit
    // keeps its previous text.
    if (start_ < end_)
        lengthEdit_->setText(PreviewTimeText(end_ - start_));
    // Only the selection's end moves; its start stays where SetStart or Reset left it.
    seekBar_->SetSelection(seekBar_->SelectionStart(), BarPosition(end_));
}

void TrimDialog::Reset()
{
    start_ = 0;
    end_ = duration_;
    startEdit_->setText(kZeroTime);
    endEdit_->setText(PreviewTimeText(duration_));
    lengthEdit_->setText(PreviewTimeText(duration_));
    seekBar_->SetSelection(0, seekBar_->maximum());
}

// A source the preview could not open showed nothing to choose from: the job keeps its trim.
void TrimDialog::Commit()
{
    if (row_ && opened_) {
        // TrimFromRange turns the range into the job's stored start and length. ShownSeconds says
        // whether the row's length columns must be refreshed.
        const TrimSetting setting = TrimFromRange(start_, end_, duration_);
        JobRecord& job = row_->Record();
        job.TrimStart = setting.TrimStart;
        job.TrimLength = setting.TrimLength;
        if (setting.ShownSeconds)
            row_->ShowLengths();
    }
    accept();
}

void TrimDialog::done(int result)
{
    // Stopping here covers Ok, Cancel and Escape; closeEvent covers closing the window itself.
    player_.Stop(false);
    QDialog::done(result);
}

void TrimDialog::closeEvent(QCloseEvent* event)
{
    player_.Stop(false);
    QDialog::closeEvent(event);
}

void TrimDialog::DrawOverlays(Bitmap& picture)
{
    // ended_ is set before the rewind, so the paused start picture is drawn without overlays.
    if (ended_)
        return;
    RenderFrame(picture, edits_);
    DrawCropOutline(picture, edits_.Crop, CropOutlineVariant::TrimAndCrop);
}

} // namespace varno::ui
