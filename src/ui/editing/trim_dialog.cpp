/*
 * Runs the trim dialog. OpenFor attaches the dialog's PreviewView to the shared preview and opens
 * the focused job's source, and the preview answers through that view; FileOpened gives the
 * length, from which the job's stored range is loaded. The range lives in start_, end_ and
 * duration_. Set Start, Set End, typed times and Reset change it, and each change goes through
 * ShowRange and SetSelectionFromRange so the fields and the seek bar's marked span agree. Commit
 * turns the range into a TrimSetting for the job only when the source opened, and every way of
 * closing detaches the view.
 */
#include "ui/editing/trim_dialog.h"

#include "jobs/trim_range.h"
#include "render/crop_outline.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_list.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/elided_label.h"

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
// Wide enough for the typed times beside the picture.
constexpr int kWidth = 650;
constexpr int kHeight = 435;
constexpr int kPreviewWidth = 372;
constexpr int kPreviewHeight = 260;
constexpr int kSourceNameWidth = 290;

QLineEdit* TimeEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TrimDialog::TrimDialog(Preview& preview, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), preview_(preview)
{
    setObjectName("frmTrim");
    setWindowTitle("Trim");
    BuildLayout();
    view_.Bar = seekBar_;
    // Preview events reach the dialog only through view_, and only while it is attached; the
    // opened callback leaves the two size references as the preview set them.
    view_.onOpened = [this](const PreviewFile& file, int&, int&) {
        FileOpened(file.Duration);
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
}

// The view holds callbacks into this dialog, so it is detached before the dialog's members are
// destroyed.
TrimDialog::~TrimDialog()
{
    preview_.Detach(view_);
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
    sourceName_ = new ElidedLabel(page);
    sourceName_->setObjectName("lblSourceName");
    sourceName_->setFixedWidth(kSourceNameWidth);
    source->addWidget(sourceName_);
    source->addStretch(1);
    pageLayout->addLayout(source);

    auto* body = new QHBoxLayout;
    auto* playerColumn = new QVBoxLayout;
    picture_ = new VideoPanel(page);
    picture_->setObjectName("imgPreview");
    picture_->setFixedSize(kPreviewWidth, kPreviewHeight);
    playerColumn->addWidget(picture_);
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
    // Each time takes two grid rows, the caption and format on row*2 and the field on row*2+1, so
    // the three times fill rows 0 to 5 and the buttons and message go on rows 6 and 7.
    auto addTime = [&](int row, const char* caption, const char* captionName, const char* format,
                       const char* formatName, QLineEdit* edit, QPushButton* set) {
        times->addWidget(NamedLabel(caption, captionName, page), row * 2, 0);
        times->addWidget(NamedLabel(format, formatName, page), row * 2, 1);
        // Without a set button (the length) the field spans both columns.
        times->addWidget(edit, row * 2 + 1, 0, 1, set ? 1 : 2);
        if (set) {
            set->setFixedWidth(40);
            times->addWidget(set, row * 2 + 1, 1);
        }
    };
    startEdit_ = TimeEdit("edtStart", page);
    endEdit_ = TimeEdit("edtEnd", page);
    lengthEdit_ = TimeEdit("edtTrimLength", page);
    // The length follows the start and the end.
    lengthEdit_->setEnabled(false);
    // A disabled edit still reads clearly: black on the light face colour.
    lengthEdit_->setStyleSheet("QLineEdit:disabled { color: black; background: #f0f0f0; }");
    QPushButton* setStart = NamedButton(page, "&Ok", "btnOk1");
    QPushButton* setEnd = NamedButton(page, "&Ok", "btnOk2");
    addTime(0, "Set Start Time:", "Label2", "(hh:mm:ss.mmm)", "lbl4", startEdit_, setStart);
    addTime(1, "Set End Time:", "Label1", "(hh:mm:ss.mmm)", "lbl5", endEdit_, setEnd);
    addTime(2, "Trim Length:", "Label3", "(h:mm:ss)", "lbl6", lengthEdit_, nullptr);
    auto* resets = new QHBoxLayout;
    QPushButton* reset = NamedButton(page, "&Reset", "btnReset");
    QPushButton* defaults = NamedButton(page, "&Default", "btnDefault");
    resets->addWidget(reset);
    resets->addWidget(defaults);
    times->addLayout(resets, 6, 0, 1, 2);
    timeMessage_ = NamedLabel("", "lblTimeMessage", page);
    timeMessage_->setWordWrap(true);
    timeMessage_->setStyleSheet("color: #b00000");
    timeMessage_->hide();
    times->addWidget(timeMessage_, 7, 0, 1, 2);
    // Row 8 takes the spare height so the fields stay at the top.
    times->setRowStretch(8, 1);
    body->addLayout(times, 1);
    pageLayout->addLayout(body, 1);

    const DialogButtons buttons = AddOkCancelButtons(this, layout, "Ok", "Cancel");
    QPushButton* ok = buttons.Ok;
    QPushButton* cancel = buttons.Cancel;

    connect(play_, &QToolButton::clicked, this, [this] { Play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
    connect(setStart, &QPushButton::clicked, this, [this] { SetStart(); });
    connect(setEnd, &QPushButton::clicked, this, [this] { SetEnd(); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    // Default and Reset both choose the whole file.
    connect(defaults, &QPushButton::clicked, this, [this] { Reset(); });
    connect(ok, &QPushButton::clicked, this, [this] { Commit(); });
    // Leaving a field takes its typed time at once; a bad one shows its message and takes the
    // focus back.
    connect(startEdit_, &QLineEdit::editingFinished, this, [this] { TakeTypedTime(TrimPoint::Start); });
    connect(endEdit_, &QLineEdit::editingFinished, this, [this] { TakeTypedTime(TrimPoint::End); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TrimDialog::OpenFor(QTreeWidget& jobs)
{
    // Everything from the last job is cleared before the dialog shows, so an early return below
    // leaves an empty dialog with the time fields disabled rather than the previous job's values.
    setFixedSize(kWidth, kHeight);
    sourceName_->SetFullText({});
    ShowTimeMessage({});
    position_->clear();
    length_->clear();
    error_->clear();
    error_->hide();
    row_ = nullptr;
    opened_ = false;
    // Times can be typed once there is a file to choose from.
    startEdit_->setEnabled(false);
    endEdit_->setEnabled(false);
    open();
    // Attached before the source is opened, so that the preview's events for that file reach this
    // dialog.
    preview_.Attach(view_);

    JobRow* row = FocusedJob(jobs);
    // With no focused job or no player libraries the dialog stays open with nothing to choose, and
    // Commit leaves every job as it was because opened_ is false.
    if (!row || !preview_.LoadLibraries())
        return;
    row_ = row;
    const JobRecord& job = row->Record();
    // A copy of the job's edits, so that Play can put the overlays back after Ended removed them.
    edits_ = job.Edits;
    ended_ = false;
    preview_.SetLayers(PreviewLayers{edits_, CropOutlineVariant::TrimAndCrop});
    // No subtitles are drawn in this preview.
    preview_.SetSubtitles(std::nullopt);
    if (!preview_.Open(job.SourceFile, *picture_, false))
        return;
    opened_ = true;
    sourceName_->SetFullText(QString::fromStdString(job.SourceFile));
    // Play is disabled and Pause enabled because playback is running once the file opens.
    play_->setEnabled(false);
    pause_->setEnabled(true);
}

// The file could not be opened (at once or later): the error shows and nothing can be chosen.
void TrimDialog::OpenFailed(const std::string& message)
{
    // With opened_ false, Commit leaves the job's trim untouched.
    opened_ = false;
    sourceName_->SetFullText({});
    play_->setEnabled(false);
    pause_->setEnabled(false);
    startEdit_->setEnabled(false);
    endEdit_->setEnabled(false);
    error_->setText(QString::fromStdString(message));
    error_->show();
}

// The job's range is shown once the file's length is known; times can be typed from then on.
void TrimDialog::FileOpened(std::int64_t duration)
{
    duration_ = duration;
    start_ = 0;
    end_ = 0;
    if (row_) {
        const JobRecord& job = row_->Record();
        if (job.TrimStart >= 0)
            start_ = job.TrimStart;
        // A stored length ends the range at start plus length; without one the end is the file's
        // end. For example TrimStart 10000 and TrimLength 5000 give end_ 15000, while TrimLength 0
        // on a 60000 file gives end_ 60000. A negative TrimStart leaves start_ at 0.
        end_ = job.TrimLength > 0 ? job.TrimStart + job.TrimLength : duration_;
    }
    startEdit_->setEnabled(true);
    endEdit_->setEnabled(true);
    ShowRange();
    SetSelectionFromRange();
    length_->setText("Duration:    " + PreviewLengthText(duration));
    // The position reads zero here; later values come through PositionChanged.
    position_->setText("Time:    " + PreviewTimeText(0));
}

void TrimDialog::PositionChanged(std::int64_t pts)
{
    // At the end the labels read zero until Play, whatever the rewind to the start reports.
    if (ended_)
        return;
    position_->setText("Time:    " + PreviewTimeText(pts));
}

// At the end the preview waits paused at the start until Play.
void TrimDialog::Ended()
{
    // Before the rewind, so that its picture is already drawn plain.
    ended_ = true;
    preview_.SetLayers(std::nullopt);
    play_->setEnabled(true);
    pause_->setEnabled(false);
    // The seek bar stays disabled until Play enables it again.
    seekBar_->setEnabled(false);
    // The duration stays: the file is the same, only the position went back to its start.
    position_->setText("Time:    " + PreviewTimeText(0));
}

void TrimDialog::Play()
{
    preview_.Play();
    // The overlays come back with the playback.
    if (ended_) {
        ended_ = false;
        // The copy taken in OpenFor is drawn again, so the overlays show the job's edits.
        preview_.SetLayers(PreviewLayers{edits_, CropOutlineVariant::TrimAndCrop});
    }
    play_->setEnabled(false);
    pause_->setEnabled(true);
    seekBar_->setEnabled(true);
}

void TrimDialog::Pause()
{
    preview_.Pause();
    pause_->setEnabled(false);
    play_->setEnabled(true);
}

int TrimDialog::BarPosition(std::int64_t time) const
{
    // Maps a time onto the seek bar's scale, multiplying before dividing so no precision is lost:
    // with a maximum of 370 and a duration of 60000, time 15000 gives 15000 * 370 / 60000 = 92
    // after truncation. A zero duration gives 0 instead of dividing by zero.
    return duration_ > 0 ? static_cast<int>(time * seekBar_->maximum() / duration_) : 0;
}

// The length reads what OK would store: with only a start chosen it runs to the end of the file, with
// only an end it runs from the file's start.
void TrimDialog::ShowRange()
{
    startEdit_->setText(PreviewTimeText(start_));
    endEdit_->setText(PreviewTimeText(end_));
    lengthEdit_->setText(PreviewLengthText(ChosenLength()));
}

std::int64_t TrimDialog::ChosenLength() const
{
    // The length comes from the same TrimFromRange that Commit stores; when that yields no length
    // the range runs from its start to the file's end, never below zero. For example a 60000 file
    // with TrimStart 20000 and TrimLength 0 shows 40000.
    const TrimSetting setting = TrimFromRange(start_, end_, duration_);
    if (setting.TrimLength > 0)
        return setting.TrimLength;
    return std::max<std::int64_t>(duration_ - setting.TrimStart, 0);
}

void TrimDialog::ShowTimeMessage(const QString& message)
{
    timeMessage_->setText(message);
    // An empty message hides the label, so passing {} clears any earlier complaint.
    timeMessage_->setVisible(!message.isEmpty());
}

bool TrimDialog::TakeTypedTime(TrimPoint point)
{
    QLineEdit* edit = point == TrimPoint::Start ? startEdit_ : endEdit_;
    std::int64_t& chosen = point == TrimPoint::Start ? start_ : end_;
    const QString typed = edit->text().trimmed();
    // Text that already matches the chosen time is taken as is, so Commit on fields that were not
    // edited passes without reading them again.
    if (typed == PreviewTimeText(chosen))
        return true;
    // The reader gets both current ends and the duration, so each typed time is checked against
    // the bounds the other end and the file set.
    const TypedTrimTime time = ReadTypedTrimTime(typed.toStdString(), point, start_, end_, duration_);
    if (!time.Time) {
        ShowTimeMessage(QString::fromStdString(time.Message));
        // The field keeps its text and gets the focus back so the user can correct it.
        edit->setFocus();
        return false;
    }
    ShowTimeMessage({});
    // chosen refers to start_ or end_, so this changes the range itself.
    chosen = *time.Time;
    ShowRange();
    SetSelectionFromRange();
    return true;
}

void TrimDialog::SetSelectionFromRange()
{
    seekBar_->SetSelection(BarPosition(start_), BarPosition(end_));
}

void TrimDialog::SetStart()
{
    const std::int64_t position = preview_.Position();
    // A position of 0 or less is ignored, so the start cannot be set to the very beginning this
    // way; Reset gives start 0.
    if (position <= 0)
        return;
    start_ = position;
    ShowTimeMessage({});
    ShowRange();
    SetSelectionFromRange();
}

void TrimDialog::SetEnd()
{
    const std::int64_t position = preview_.Position();
    // Same rule as SetStart: a position of 0 or less leaves the end as it was.
    if (position <= 0)
        return;
    end_ = position;
    ShowTimeMessage({});
    ShowRange();
    SetSelectionFromRange();
}

void TrimDialog::Reset()
{
    start_ = 0;
    end_ = duration_;
    ShowTimeMessage({});
    ShowRange();
    // The marked span covers the whole bar directly, without going through BarPosition.
    seekBar_->SetSelection(0, seekBar_->maximum());
}

// A source the preview could not open showed nothing to choose from: the job keeps its trim. A typed
// time that is not one keeps the dialog open with its message.
void TrimDialog::Commit()
{
    // Both fields are read first so that text not yet confirmed still counts; the start is read
    // before the end, and a failing start stops here without reading the end.
    if (opened_ && (!TakeTypedTime(TrimPoint::Start) || !TakeTypedTime(TrimPoint::End)))
        return;
    if (row_ && opened_) {
        const TrimSetting setting = TrimFromRange(start_, end_, duration_);
        JobRecord& job = row_->Record();
        // The job stores a start and a length, not an end, as TrimFromRange gives them.
        job.TrimStart = setting.TrimStart;
        job.TrimLength = setting.TrimLength;
        // When the setting's ShownSeconds is set, the row redraws its lengths to show the new
        // trim.
        if (setting.ShownSeconds)
            row_->ShowLengths();
    }
    accept();
}

void TrimDialog::done(int result)
{
    // OK, Cancel and Escape all end in done, so the view stops receiving preview events whichever
    // of them closed the dialog.
    preview_.Detach(view_);
    QDialog::done(result);
}

void TrimDialog::closeEvent(QCloseEvent* event)
{
    // The window's close button comes through here as well.
    preview_.Detach(view_);
    QDialog::closeEvent(event);
}

} // namespace varno::ui
