/*
 * Lets the user pick what subtitles a job shows: none, one of the source's subtitle streams, or a
 * file read in a chosen encoding, and whether text subtitles are kept as a stream. Open() lists
 * the source's streams, shows the job's stored choice, attaches view_ to the shared Preview and
 * opens the source with that choice. Each change to the choice box or encoding goes through
 * ChoiceChanged(), which reopens the preview through OpenSource() at the current position when
 * what is drawn changes. FileOpened(), called through view_.onOpened, then seeks and resumes.
 * shown_, resumeAt_ and resumePaused_ carry state from one step to the next; Commit() writes
 * Choice() into the job, and done() detaches the view.
 */
#include "ui/editing/subtitle_dialog.h"

#include "probe/container_probe.h"
#include "render/fitted_drawing.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/preview_column_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/elided_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace varno::ui {

namespace {
constexpr int kSeekBarWidth = 376;
constexpr int kSourceNameWidth = 290;

// The encodings a subtitle file may be read in, besides detection: the reader's names and what is shown.
struct CharsetItem
{
    const char* Name;
    const char* Description;
};
// Each Name is stored as the encoding box's item data and each Description as its text; the
// "Detect" item comes first, so entry i is item i + 1.
constexpr CharsetItem kCharsets[] = {
    {"UTF-8", "Unicode (UTF-8)"},
    {"UTF-16LE", "Unicode (UTF-16 little endian)"},
    {"UTF-16BE", "Unicode (UTF-16 big endian)"},
    {"CP1252", "Western European (Windows-1252)"},
    {"ISO-8859-1", "Western European (ISO-8859-1)"},
    {"ISO-8859-15", "Western European (ISO-8859-15)"},
    {"CP1250", "Central European (Windows-1250)"},
    {"ISO-8859-2", "Central European (ISO-8859-2)"},
    {"CP1251", "Cyrillic (Windows-1251)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"CP1253", "Greek (Windows-1253)"},
    {"CP1254", "Turkish (Windows-1254)"},
    {"CP1255", "Hebrew (Windows-1255)"},
    {"CP1256", "Arabic (Windows-1256)"},
    {"CP1257", "Baltic (Windows-1257)"},
    {"CP1258", "Vietnamese (Windows-1258)"},
    {"CP874", "Thai (Windows-874)"},
    {"SHIFT_JIS", "Japanese (Shift JIS)"},
    {"GB18030", "Chinese Simplified (GB18030)"},
    {"BIG5", "Chinese Traditional (Big5)"},
    {"CP949", "Korean (Windows-949)"},
};

// The items of the choice box: none, then the source's streams in order, then a file.
constexpr int kNoneItem = 0;
// Stream n is item n + 1, and the file item is always the last one: with two streams the items are
// None (0), stream 0 (1), stream 1 (2) and File (3).
constexpr int kFirstStreamItem = 1;

// Numbers are shown from 1: Number 0 with Language "eng", Codec "subrip" and no bitmap gives
// "Stream 1 (eng): subrip, text".
QString StreamCaption(const SubtitleStreamInfo& stream)
{
    QString caption = QStringLiteral("Stream %1").arg(stream.Number + 1);
    if (!stream.Language.empty())
        caption += QStringLiteral(" (%1)").arg(QString::fromStdString(stream.Language));
    return caption + QStringLiteral(": %1, %2")
                         .arg(QString::fromStdString(stream.Codec), stream.Bitmap ? "bitmap" : "text");
}
} // namespace

// The view's callbacks tie the shared Preview to this dialog: opening shows the length and
// resumes, failure shows the error, the position updates the time label, and the end re-enables
// Play.
SubtitleDialog::SubtitleDialog(Preview& preview, SubtitleContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), preview_(preview),
      context_(std::move(context))
{
    setObjectName("frmSubtitles");
    setWindowTitle("Subtitles");
    BuildLayout();
    view_.Bar = seekBar_;
    view_.onOpened = [this](const PreviewFile& file, int&, int&) {
        length_->setText(PreviewLengthText(file.Duration));
        FileOpened();
    };
    view_.onFailed = [this](const std::string& message) {
        OpenFailed(message);
    };
    view_.onPosition = [this](std::int64_t pts) {
        position_->setText(PreviewTimeText(pts));
    };
    view_.onEnd = [this] {
        play_->setEnabled(true);
        pause_->setEnabled(false);
    };
}

// Detaches the view if the dialog is destroyed without going through done().
SubtitleDialog::~SubtitleDialog()
{
    preview_.Detach(view_);
}

// The preview column is on the left and the tab pages on the right, the pages taking the extra
// width; Ok goes through Commit so the choice is stored before the dialog closes.
void SubtitleDialog::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* previewColumn = new QVBoxLayout;
    sourceName_ = AddSourceNameLine(this, *previewColumn, kSourceNameWidth);

    picture_ = new VideoPanel(this);
    picture_->setObjectName("imgPreview");
    picture_->setFixedSize(kPictureWidth, kPictureHeight);
    picture_->SetEmptyColour(QColor(PreviewBackground));
    previewColumn->addWidget(picture_);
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
    pages->addTab(BuildChoicePage(), "Subtitles");
    body->addWidget(pages, 1);

    const DialogButtons buttons = AddOkCancelButtons(this, layout, "Ok", "Cancel");
    connect(buttons.Ok, &QPushButton::clicked, this, [this] { Commit(); });
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(play_, &QToolButton::clicked, this, [this] { Play(); });
    connect(pause_, &QToolButton::clicked, this, [this] { Pause(); });
}

// Builds the choice page: the choice box, the file line with Browse, the encoding box and the keep
// box with its note.
QWidget* SubtitleDialog::BuildChoicePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox("Subtitles", page);
    group->setObjectName("grpSubtitles");
    auto* grid = new QGridLayout(group);
    source_ = new QComboBox(group);
    source_->setObjectName("cmbSubtitles");
    grid->addWidget(NamedLabel("Show:", "lblSubtitles", group), 0, 0);
    grid->addWidget(source_, 0, 1, 1, 2);

    fileBox_ = new QLineEdit(group);
    fileBox_->setObjectName("edtSubtitleFile");
    fileBox_->setReadOnly(true);
    browse_ = NamedButton(group, "&Browse...", "btnBrowse");
    grid->addWidget(NamedLabel("File:", "lblSubtitleFile", group), 1, 0);
    grid->addWidget(fileBox_, 1, 1);
    grid->addWidget(browse_, 1, 2);

    charset_ = new QComboBox(group);
    charset_->setObjectName("cmbCharset");
    // The first item, Detect, carries empty data; the named encodings follow with their reader
    // names as data.
    charset_->addItem("Detect", QString());
    for (const CharsetItem& charset : kCharsets)
        charset_->addItem(QString::fromLatin1(charset.Description), QString::fromLatin1(charset.Name));
    grid->addWidget(NamedLabel("Encoding:", "lblCharset", group), 2, 0);
    grid->addWidget(charset_, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);

    keep_ = new QCheckBox("Keep as a subtitle stream", page);
    keep_->setObjectName("ckKeepSubtitles");
    layout->addWidget(keep_);
    keepNote_ = NamedLabel("", "lblKeepNote", page);
    keepNote_->setWordWrap(true);
    layout->addWidget(keepNote_);
    layout->addStretch(1);

    // Only the choice and the encoding reopen the preview; the keep box has no connection, since
    // Choice() reads it when needed.
    connect(source_, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
    connect(charset_, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    return page;
}

// The order matters: streams are listed before ShowChoice, which checks the stored stream index
// against them, and the view is attached before the source opens.
void SubtitleDialog::Open(JobRecord& job)
{
    // The fixed size is the layout's own size, grown to at least 640 by 400.
    setFixedSize(sizeHint().expandedTo(QSize(640, 400)));
    job_ = &job;
    error_->clear();
    error_->hide();
    position_->clear();
    length_->clear();
    sourceName_->SetFullText(QString::fromStdString(job.SourceFile));
    preview_.Attach(view_);
    ListStreams(job.SourceFile);
    file_ = job.Subtitles.Source == SubtitleSource::File ? job.Subtitles.File : std::string();
    foundBeside_ = job.Subtitles.FoundBeside;
    ShowChoice(job.Subtitles);
    // open() returns at once, so the preview starts while the dialog is showing.
    open();
    OpenSource(-1);
}

// Probes only when the preview libraries load; a probe that fails or throws leaves streams_ empty,
// so the box offers just None and File.
void SubtitleDialog::ListStreams(const std::string& source)
{
    streams_.clear();
    if (preview_.LoadLibraries()) {
        ContainerProbe probe;
        try {
            if (probe.LoadFile(source) && probe.FormatContext())
                streams_ = SubtitleStreams(*probe.FormatContext());
        } catch (const std::runtime_error&) {
            // Libraries missing: the preview says so when it opens.
        }
    }
    // Blocks signals so that rebuilding the items does not run ChoiceChanged and reopen the
    // preview.
    const QSignalBlocker quiet(source_);
    source_->clear();
    source_->addItem("None");
    for (const SubtitleStreamInfo& stream : streams_)
        source_->addItem(StreamCaption(stream));
    source_->addItem("File");
}

void SubtitleDialog::ShowChoice(const SubtitleChoice& choice)
{
    {
        const QSignalBlocker quietSource(source_);
        const QSignalBlocker quietCharset(charset_);
        int item = kNoneItem;
        // A stream index outside streams_ falls back to None; a stored file always selects the
        // last item.
        if (choice.Source == SubtitleSource::Stream && choice.Stream >= 0 &&
            choice.Stream < static_cast<int>(streams_.size()))
            item = kFirstStreamItem + choice.Stream;
        else if (choice.Source == SubtitleSource::File)
            item = source_->count() - 1;
        source_->setCurrentIndex(item);
        const int charset = charset_->findData(QString::fromStdString(choice.Charset));
        // An encoding not found in the box gives -1, which becomes 0, Detect.
        charset_->setCurrentIndex(std::max(0, charset));
        keep_->setChecked(choice.Keep);
    }
    // Signals were blocked above, so nothing has reopened the preview; the enabled states and the
    // note are updated explicitly here.
    fileBox_->setText(QString::fromStdString(file_));
    fileBox_->setToolTip(fileBox_->text());
    EnableControls();
}

SubtitleChoice SubtitleDialog::Choice() const
{
    SubtitleChoice choice;
    const int item = source_->currentIndex();
    const int stream = item - kFirstStreamItem;
    // The file item without a chosen file gives no File source and keeps the default; the encoding
    // and FoundBeside are filled only for a file.
    if (item == source_->count() - 1 && !file_.empty()) {
        choice.Source = SubtitleSource::File;
        choice.File = file_;
        choice.Charset = charset_->currentData().toString().toStdString();
        choice.FoundBeside = foundBeside_;
    } else if (stream >= 0 && stream < static_cast<int>(streams_.size())) {
        choice.Source = SubtitleSource::Stream;
        choice.Stream = stream;
    }
    // Keep counts only while its box is enabled, so a bitmap stream or an output that cannot keep
    // streams never stores Keep even when the box stays checked.
    choice.Keep = keep_->isEnabled() && keep_->isChecked();
    return choice;
}

bool SubtitleDialog::TextChosen() const
{
    const SubtitleChoice choice = Choice();
    if (choice.Source == SubtitleSource::File)
        return true;
    // Choice() gives a Stream source only with an index inside streams_, so this lookup stays in
    // range.
    return choice.Source == SubtitleSource::Stream &&
           !streams_[static_cast<std::size_t>(choice.Stream)].Bitmap;
}

void SubtitleDialog::EnableControls()
{
    const bool fileItem = source_->currentIndex() == source_->count() - 1;
    fileBox_->setEnabled(fileItem);
    browse_->setEnabled(fileItem);
    // The encoding can be chosen only once a file has been picked.
    charset_->setEnabled(fileItem && !file_.empty());
    const bool text = TextChosen();
    keep_->setEnabled(context_.KeepPossible && text);
    if (!context_.KeepPossible)
        keepNote_->setText("Only MKV and MP4 outputs can keep subtitles as a stream; these are burned in.");
    else if (Choice().Source != SubtitleSource::None && !text)
        keepNote_->setText("Bitmap subtitles are burned in.");
    else
        keepNote_->clear();
}

void SubtitleDialog::ChoiceChanged()
{
    EnableControls();
    const SubtitleChoice choice = Choice();
    // Keeping or not draws the same: only what is drawn opens the source again.
    SubtitleChoice drawn = choice;
    drawn.Keep = shown_.Keep;
    if (drawn == shown_)
        return;
    // Paused state and position are read before OpenSource, which resets resumePaused_; setting it
    // afterwards lets FileOpened keep a paused preview paused at the same point.
    const bool paused = preview_.Paused();
    const std::int64_t position = preview_.IsOpen() ? preview_.Position() : -1;
    OpenSource(position);
    resumePaused_ = paused;
}

// Does nothing without a ChooseFile service; the dialog starts from the current file or else from
// the job's source file.
void SubtitleDialog::Browse()
{
    if (!context_.ChooseFile)
        return;
    const std::string chosen = context_.ChooseFile(file_.empty() ? job_->SourceFile : file_);
    if (chosen.empty())
        return;
    file_ = chosen;
    // A file picked here was not found beside the source.
    foundBeside_ = false;
    fileBox_->setText(QString::fromStdString(file_));
    fileBox_->setToolTip(fileBox_->text());
    {
        // Selecting the file item with signals blocked and then calling ChoiceChanged once reopens
        // the preview exactly once, also when the file item was already selected and no signal
        // would fire.
        const QSignalBlocker quiet(source_);
        source_->setCurrentIndex(source_->count() - 1);
    }
    ChoiceChanged();
}

// A position of -1 opens from the start; from zero up, FileOpened seeks there and resumes. shown_
// is recorded first so later choices are compared with what the preview draws.
void SubtitleDialog::OpenSource(std::int64_t position)
{
    if (!job_)
        return;
    error_->hide();
    shown_ = Choice();
    resumeAt_ = position;
    resumePaused_ = false;
    preview_.SetSubtitles(PreviewSubtitles{shown_, context_.Style});
    if (!preview_.Open(job_->SourceFile, *picture_, position >= 0))
        return;
    // With -1, Pause is enabled and Play disabled; with a position, the reverse holds until
    // FileOpened resumes playing.
    play_->setEnabled(position >= 0);
    pause_->setEnabled(position < 0);
}

// resumeAt_ above 0 seeks; 0 plays from the start without a seek; -1 neither seeks nor plays.
// Position 5000 with resumePaused_ set seeks to 5000 and stays paused.
void SubtitleDialog::FileOpened()
{
    if (resumeAt_ > 0)
        preview_.Seek(resumeAt_);
    if (resumeAt_ >= 0 && !resumePaused_) {
        preview_.Play();
        play_->setEnabled(false);
        pause_->setEnabled(true);
    }
    // Cleared so that a later open not started by ChoiceChanged does not seek or resume.
    resumeAt_ = -1;
}

// Both buttons stay disabled until another open succeeds; the message appears under the preview.
void SubtitleDialog::OpenFailed(const std::string& message)
{
    play_->setEnabled(false);
    pause_->setEnabled(false);
    error_->setText(QString::fromStdString(message));
    error_->show();
}

// With nothing open, for example after a failed open, Play tries the source again from the start.
void SubtitleDialog::Play()
{
    if (preview_.IsOpen()) {
        preview_.Play();
        play_->setEnabled(false);
        pause_->setEnabled(true);
    } else {
        OpenSource(-1);
    }
}

void SubtitleDialog::Pause()
{
    preview_.Pause();
    play_->setEnabled(true);
    pause_->setEnabled(false);
}

// Without a job the dialog still closes with accept, storing nothing.
void SubtitleDialog::Commit()
{
    if (job_)
        job_->Subtitles = Choice();
    accept();
}

// Accept, reject and Escape all end here, so the view is detached from the shared preview however
// the dialog closes.
void SubtitleDialog::done(int result)
{
    preview_.Detach(view_);
    QDialog::done(result);
}

} // namespace varno::ui
