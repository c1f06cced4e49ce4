/*
 * Shows the progress of a run in a modal dialog: a rotating notice, a live preview, figures, a
 * bar, after-run choices, and Pause, Resume and Cancel. `ShowForRun` resets everything and starts
 * the preview timer. `ShowProgress` takes each report, restarts the job clock when `TaskIndex`
 * changes, and fills the labels from `TextsOfProgress`. A 100 ms timer redraws the preview from
 * `LatestFrame`, and a 10 s timer picks a new notice. Time spent paused is subtracted from the job
 * clock, and every close stops the component through `closeEvent`.
 */
#include "ui/dialogs/progress_window.h"

#include "render/bitmap_image.h"
#include "render/fitted_drawing.h"
#include "ui/dialogs/progress_texts.h"
#include "ui/preview/snapshot_files.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/held_back_input.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
// The preview image and the notice box share this width.
constexpr int kPreviewWidth = 389;
constexpr int kPreviewHeight = 210;

QLabel* Caption(const char* text, QWidget* parent)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

ElidedLabel* Value(const char* name, QWidget* parent)
{
    auto* label = new ElidedLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// `preview_` is allocated once at the fixed preview size and redrawn in place for every refresh.
ProgressWindow::ProgressWindow(ProgressWindowServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), services_(std::move(services)),
      notice_(new QPlainTextEdit(this)), previewLabel_(new QLabel(this)),
      preview_(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32), time_(Value("lblTime", this)),
      length_(Value("lblLength", this)), size_(Value("lblSize", this)), counter_(Value("lblProgress", this)),
      output_(Value("lblOutput", this)), speed_(Value("lblSpeed", this)), bar_(new QProgressBar(this)),
      shutDown_(new QCheckBox("Shut down computer after conversion", this)),
      open_(new QCheckBox("Open the output folder after conversion", this)),
      pause_(new QPushButton("Pause", this)), resume_(new QPushButton("Resume", this))
{
    setObjectName("frmProgress");
    setWindowTitle("Progress");
    setModal(true);

    notice_->setObjectName("mem1");
    notice_->setReadOnly(true);
    notice_->setFixedSize(kPreviewWidth, 66);
    // Mouse events land on the viewport, not on the `QPlainTextEdit` itself, so the filter is
    // installed there and `eventFilter` compares against the viewport.
    notice_->viewport()->setCursor(Qt::PointingHandCursor);
    notice_->viewport()->installEventFilter(this);
    QPalette blue = notice_->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    notice_->setPalette(blue);
    previewLabel_->setObjectName("imgPreview");
    previewLabel_->setFixedSize(kPreviewWidth, kPreviewHeight);
    bar_->setObjectName("progbarFile");
    bar_->setRange(0, 100);
    bar_->setTextVisible(true);
    shutDown_->setObjectName("ckShutDown");
    open_->setObjectName("ckOpen");
    pause_->setObjectName("btnPause");
    resume_->setObjectName("btnResume");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("btnCancel");
    auto* snapshot = new QToolButton(this);
    snapshot->setObjectName("imgbtnSnap");
    snapshot->setToolTip("Save snapshot picture");
    snapshot->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(notice_, 0, Qt::AlignHCenter);
    layout->addWidget(previewLabel_, 0, Qt::AlignHCenter);
    // Two figures a row, then the speed and the file name each across the whole width; a value takes
    // only the room of its cell, so a long name or figure is shortened, never drawn over its neighbour.
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(6);
    const std::pair<const char*, ElidedLabel*> pairs[] = {
        {"Current Time:", time_}, {"Length:", length_}, {"File Size:", size_}, {"Progress:", counter_}};
    // `index / 2` gives the row and `(index % 2) * 2` the caption column. For example, index 3,
    // "Progress:", goes to row 1 with its caption in column 2 and its value in column 3.
    for (int index = 0; index < static_cast<int>(std::size(pairs)); ++index) {
        figures->addWidget(Caption(pairs[index].first, this), index / 2, (index % 2) * 2);
        figures->addWidget(pairs[index].second, index / 2, (index % 2) * 2 + 1);
    }
    figures->addWidget(Caption("Speed:", this), 2, 0);
    figures->addWidget(speed_, 2, 1, 1, 3);
    figures->addWidget(Caption("File:", this), 3, 0);
    figures->addWidget(output_, 3, 1, 1, 3);
    // Only the value columns stretch, so captions keep their natural width and values share what
    // is left.
    figures->setColumnStretch(1, 1);
    figures->setColumnStretch(3, 1);
    layout->addLayout(figures);
    layout->addWidget(bar_);
    layout->addWidget(shutDown_);
    layout->addWidget(open_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(snapshot);
    buttons->addStretch(1);
    buttons->addWidget(pause_);
    buttons->addWidget(resume_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The component is paused first; `ShowPaused` then starts the pause clock that
    // `JobMicroseconds` subtracts.
    connect(pause_, &QPushButton::clicked, this, [this] {
        services_.Component.Pause();
        ShowPaused(true);
    });
    connect(resume_, &QPushButton::clicked, this, [this] {
        services_.Component.Resume();
        ShowPaused(false);
    });
    // Cancel closes the window, so it reaches `closeEvent` like every other way of closing.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(snapshot, &QToolButton::clicked, this, [this] { SaveSnapshot(); });
    previewTimer_.setObjectName("Timer1");
    previewTimer_.setParent(this);
    previewTimer_.setInterval(100);
    connect(&previewTimer_, &QTimer::timeout, this, [this] { RefreshPreview(); });
    noticeTimer_.setObjectName("tmr1");
    noticeTimer_.setParent(this);
    noticeTimer_.setInterval(10000);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] { PickNotice(); });
    // The notice timer runs from construction on. The preview timer runs only between `ShowForRun`
    // and a close.
    noticeTimer_.start();
}

// Setting `jobIndex_` to -1 makes the first report, task 0, count as a new job. "Open folder" is
// checked again on each run, while "Shut down" keeps its last state. Because the window is modal,
// `show()` returns at once yet still blocks input to other windows.
void ProgressWindow::ShowForRun()
{
    setFixedSize(kWidth, kHeight);
    for (ElidedLabel* label : {time_, size_, length_, counter_, output_, speed_})
        label->SetFullText(QString());
    open_->setChecked(true);
    ShowPaused(false);
    preview_.fill(QColor(PreviewBackground));
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
    previewTimer_.start();
    bar_->setValue(0);
    jobIndex_ = -1;
    PickNotice();
    show();
}

void ProgressWindow::ShowProgress(const ProgressInfo& info, const std::string& caption)
{
    // On a new job, the clock, first report and pause total start afresh. If the run is paused at
    // that moment, the pause clock is restarted too, so time paused before the job began is not
    // taken off the new job.
    if (info.TaskIndex != jobIndex_) {
        jobIndex_ = info.TaskIndex;
        jobClock_.start();
        firstReport_ = info;
        pausedNanoseconds_ = 0;
        if (pauseClock_.isValid())
            pauseClock_.start();
    }
    const ProgressTexts texts =
        TextsOfProgress(info, services_.Component.TaskCount(), WatchedPace{firstReport_, JobMicroseconds()});
    bar_->setValue(texts.Percent);
    time_->SetFullText(QString::fromStdString(texts.Time));
    length_->SetFullText(QString::fromStdString(texts.Length));
    size_->SetFullText(QString::fromStdString(texts.Size));
    counter_->SetFullText(QString::fromStdString(texts.Counter));
    output_->SetFullText(QString::fromStdString(caption));
    // The two texts are joined with ", " only when both are present, for example "25 fps, 0:00:48
    // left".
    const bool both = !texts.Speed.empty() && !texts.Remaining.empty();
    speed_->SetFullText(QString::fromStdString(texts.Speed + (both ? ", " : "") + texts.Remaining));
}

void ProgressWindow::JobEnded()
{
    bar_->setValue(100);
}

bool ProgressWindow::OpenFolderAfterRun() const
{
    return open_->isChecked();
}

bool ProgressWindow::ShutDownAfterRun() const
{
    return shutDown_->isChecked();
}

// Returns 0 before the first report. Otherwise it is the wall time since the job started, less all
// pauses, including one still running. For example, 10 s since start with an earlier 3 s pause and
// 2 s paused now gives 5,000,000.
std::int64_t ProgressWindow::JobMicroseconds() const
{
    if (!jobClock_.isValid())
        return 0;
    const std::int64_t paused =
        pausedNanoseconds_ + (pauseClock_.isValid() ? pauseClock_.nsecsElapsed() : std::int64_t{0});
    return (jobClock_.nsecsElapsed() - paused) / 1000;
}

void ProgressWindow::ShowPaused(bool paused)
{
    // Repeated calls with the same state neither restart the pause clock nor count a pause twice.
    if (paused && !pauseClock_.isValid()) {
        pauseClock_.start();
    } else if (!paused && pauseClock_.isValid()) {
        pausedNanoseconds_ += pauseClock_.nsecsElapsed();
        pauseClock_.invalidate();
    }
    pause_->setEnabled(!paused);
    resume_->setEnabled(paused);
    // `onPauseChanged` is told on every call, including the reset in `ShowForRun`.
    if (onPauseChanged)
        onPauseChanged(paused);
}

void ProgressWindow::RefreshPreview()
{
    const Bitmap* frame = services_.LatestFrame ? services_.LatestFrame() : nullptr;
    // With no frame or an empty one, the last preview stays on screen.
    if (!frame || frame->Width() <= 0 || frame->Height() <= 0)
        return;
    // The background is filled first so the margins around a fitted frame do not keep pixels of
    // the previous one. The painter is ended before the image becomes a pixmap.
    preview_.fill(QColor(PreviewBackground));
    QPainter painter(&preview_);
    DrawFitted(painter, *frame, preview_.rect());
    painter.end();
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
}

void ProgressWindow::SaveSnapshot()
{
    const Bitmap* frame = services_.LatestFrame ? services_.LatestFrame() : nullptr;
    if (!frame)
        return;
    // `QImage::copy` gives deep copies, so frames and previews drawn later do not change the
    // pictures being saved.
    SaveSnapshotFiles(WrapBitmap(*frame).copy(), preview_.copy(), services_.Settings, services_.MessageBoxes);
}

void ProgressWindow::PickNotice()
{
    const std::vector<Notice>* notices = services_.Notices ? &services_.Notices() : nullptr;
    // With no notices, the address is cleared so a click opens nothing. The text shown before
    // stays.
    if (!notices || notices->empty()) {
        noticeAddress_.clear();
        return;
    }
    // A new generator is seeded from the clock on each pick.
    QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    const Notice& notice = (*notices)[random.bounded(static_cast<quint32>(notices->size()))];
    noticeAddress_ = notice.Address;
    notice_->setPlainText(QString::fromStdString(notice.Text));
}

// The address comes from a file off the network: only web pages are handed to the desktop, never a
// local file or another scheme's handler, even when the address happens to contain "http".
void ProgressWindow::NoticeClicked()
{
    if (!noticeAddress_.starts_with("http://") && !noticeAddress_.starts_with("https://"))
        return;
    const std::string version = services_.LatestVersion ? services_.LatestVersion() : std::string();
    // The query is the product title, a space and the latest version, which is empty when no
    // `LatestVersion` is given.
    services_.Desktop.OpenUrl(noticeAddress_ + "?" + services_.ProductTitle + " " + version);
}

bool ProgressWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == notice_->viewport() && event->type() == QEvent::MouseButtonRelease)
        NoticeClicked();
    // The click is not consumed: the event still goes on to its normal handling.
    return QDialog::eventFilter(watched, event);
}

// `QDialog::reject` would only hide the window through `done()`. Routing Escape to `close()` sends
// it through `closeEvent` too.
void ProgressWindow::reject()
{
    close();
}

// Every close, by Cancel, Escape, the title bar or the end of the run, stops what still runs.
void ProgressWindow::closeEvent(QCloseEvent* event)
{
    // When `confirmClose` says no, the event is ignored and the run goes on with the window open.
    if (confirmClose && !confirmClose()) {
        event->ignore();
        return;
    }
    {
        // `held` lives only across `Stop(true)` and ends with this block.
        const HeldBackInput held;
        services_.Component.Stop(true);
    }
    previewTimer_.stop();
    event->accept();
}

} // namespace varno::ui
