// The main window's controls: the job list beside the preview area, the parameter groups and the
// output group, with the hidden controls of the run and the log.
#include "profiles/settings_keys.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/job_columns.h"
#include "ui/main_window/job_row_delegate.h"
#include "ui/main_window/list_colours.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/run_control.h"
#include "ui/preview/main_preview.h"
#include "ui/preview/player_controls.h"
#include "ui/preview/seek_bar.h"
#include "ui/preview/video_panel.h"
#include "ui/profile_choice/output_format_box.h"
#include "ui/profile_choice/parameter_panel.h"
#include "ui/widgets/dialog_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
// One column of the job list: the caption shown in its header and its design width in pixels.
// BuildLayout reads kJobColumns[column] for each header column, so the table's order is the order
// of the list's columns.
struct JobColumn
{
    const char* Caption;
    int Width;
};

// The six design widths add up to 490 pixels (110 + 60 + 90 + 100 + 60 + 70). BuildLayout widens a
// column whose caption needs more and takes the difference from the source column.
constexpr JobColumn kJobColumns[] = {
    {"Source", 110},           {"Length", 60},   {"Trimmed Length", 90},
    {"Destination File", 100}, {"Progress", 60}, {"Subtitles", 70},
};

// The video panel gets this fixed size. The preview area therefore never grows with the window;
// the job list, added with stretch 1, takes any extra width.
constexpr int kPreviewWidth = 243;
constexpr int kPreviewHeight = 171;

// Only the Base role, the background of a line edit's text area, is changed. The widget keeps its
// other palette colours, so the text and selection colours stay its own.
void PaintCatalogBackground(QWidget* widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Base, kCatalogBackground);
    widget->setPalette(colours);
}
} // namespace

// Builds the central widget as a vertical stack: the top row (job list with stretch 1 beside the
// fixed preview area), then the parameter panel, then the output group. BuildPreviewArea and
// BuildOutputGroup fill the member pointers they create. BuildMenus later connects to
// jobListView_, so this must run first.
void MainWindow::BuildLayout()
{
    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The list uses single, whole-row selection with no in-place editing. Sorting is off, so rows
    // stay in the order they are inserted.
    jobListView_ = new QTreeWidget(client);
    jobListView_->setObjectName("lvFiles");
    jobListView_->setRootIsDecorated(false);
    jobListView_->setUniformRowHeights(true);
    jobListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    jobListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    jobListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    jobListView_->setSortingEnabled(false);
    // With CustomContextMenu, a right-click emits customContextMenuRequested. BuildMenus connects
    // that signal to the list pop-up.
    jobListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList captions;
    for (const JobColumn& column : kJobColumns)
        captions << column.Caption;
    jobListView_->setHeaderLabels(captions);
    // A column is at least as wide as its caption needs in the window's font; the source column gives
    // up what the others take beyond their design widths, so the list keeps its width.
    const QHeaderView& header = *jobListView_->header();
    // Room around a caption: twice the style's header margin plus 8 pixels. For example, a header
    // margin of 4 gives 16.
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header) + 8;
    // The caption's advance in the header's own font plus that room.
    auto captionWidth = [&](int column) {
        return header.fontMetrics().horizontalAdvance(QString::fromLatin1(kJobColumns[column].Caption)) +
               margins;
    };
    // Worked case: if "Trimmed Length" needs 104 pixels and the other columns fit, widened becomes
    // 14 and the source column gets 110 - 14 = 96. That holds unless the source caption itself
    // needs more, in which case the list ends up wider than 490.
    int widened = 0;
    for (int column = kSourceColumn + 1; column < static_cast<int>(std::size(kJobColumns)); ++column) {
        const int width = std::max(kJobColumns[column].Width, captionWidth(column));
        widened += width - kJobColumns[column].Width;
        jobListView_->setColumnWidth(column, width);
    }
    jobListView_->setColumnWidth(
        kSourceColumn, std::max(captionWidth(kSourceColumn), kJobColumns[kSourceColumn].Width - widened));
    // The last section does not stretch, so the widths computed above stay as set; any spare width
    // is left blank after the last column.
    jobListView_->header()->setStretchLastSection(false);
    // The delegate gets a function, not a colour. It reads appliedSkin_ on each paint, so odd rows
    // follow a skin change without a new delegate. appliedSkin_ indexes Skins() unchecked and must
    // always be a valid skin index.
    jobListView_->setItemDelegate(new JobRowDelegate(
        [this] { return Skins()[static_cast<std::size_t>(appliedSkin_)].OddRowColour; }, jobListView_));
    // Drops land on the viewport, not on the tree widget itself, so both accept them. The window
    // filters the viewport's events so that eventFilter sees them.
    jobListView_->setAcceptDrops(true);
    jobListView_->viewport()->setAcceptDrops(true);
    jobListView_->viewport()->installEventFilter(this);
    // A checked job takes its output name before the unchecked ones.
    connect(jobListView_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // itemChanged fires for a change in any column. Changes outside the source column are
        // ignored, so writing the destination column does not start another refresh.
        if (column == kSourceColumn) {
            RefreshDestinations();
            SaveJobs();
        }
    });
    // A double-click plays the preview only when a row is selected. The call runs inside Guarded,
    // like the other commands that can fail.
    connect(jobListView_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (HasSelectedJob())
            Guarded([this] { preview_->Play(); });
    });
    top->addWidget(jobListView_, 1);
    top->addWidget(BuildPreviewArea(client));
    layout->addLayout(top, 1);

    // The panel is built on editor_, which must already be constructed when BuildLayout runs.
    parameters_ = new ParameterPanel(editor_, client);
    layout->addWidget(parameters_);
    layout->addWidget(BuildOutputGroup(client));

    // The status area: what the last run came to.
    statusBar()->setObjectName("statusBar");
    statusBar()->setSizeGripEnabled(false);

    // The log view is created hidden and never added to the layout. As a child of client, it is
    // deleted with the window.
    logView_ = new QPlainTextEdit(client);
    logView_->setObjectName("mmoLog");
    logView_->setReadOnly(true);
    logView_->hide();
}

// Builds the right-hand column: the video panel, the seek bar, the position and length labels, the
// player buttons, Mute and the volume slider. It sets the matching members. The trailing stretch
// keeps these at the top when the row grows taller.
QWidget* MainWindow::BuildPreviewArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName("previewArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    previewPanel_ = new VideoPanel(area);
    previewPanel_->setObjectName("pan1");
    previewPanel_->setFixedSize(kPreviewWidth, kPreviewHeight);
    // This grey fills the panel while it has no picture to show.
    previewPanel_->SetEmptyColour(QColor(0x80, 0x80, 0x80));
    // It takes the focus on a click, so that Space pauses and plays; files dropped on it are added.
    previewPanel_->setFocusPolicy(Qt::ClickFocus);
    previewPanel_->setAcceptDrops(true);
    // The window filters the panel's events, which is how drops on the panel reach eventFilter.
    previewPanel_->installEventFilter(this);
    column->addWidget(previewPanel_);

    seekBar_ = new SeekBar(area);
    seekBar_->setObjectName("trcPreview");
    column->addWidget(seekBar_);

    auto* times = new QHBoxLayout;
    // Both labels start with the text for time 0, before any file is loaded.
    positionLabel_ = new QLabel(PreviewTimeText(0), area);
    positionLabel_->setObjectName("lblTime");
    lengthLabel_ = new QLabel(PreviewLengthText(0), area);
    lengthLabel_->setObjectName("lblPTS");
    times->addWidget(positionLabel_);
    times->addStretch(1);
    times->addWidget(lengthLabel_);
    column->addLayout(times);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(1);
    playButton_ = PlayerButton(area, "imgbtnPlay", "play", QStyle::SP_MediaPlay);
    pauseButton_ = PlayerButton(area, "imgbtnPAuse", "pause", QStyle::SP_MediaPause);
    stopButton_ = PlayerButton(area, "imgbtnStop", "stop", QStyle::SP_MediaStop);
    snapshotButton_ = PlayerButton(area, "imgbtnSnap", "capture image", QStyle::SP_DialogSaveButton);
    for (QToolButton* button : {playButton_, pauseButton_, stopButton_, snapshotButton_})
        controls->addWidget(button);
    controls->addSpacing(6);
    muteCheck_ = new QCheckBox("Mute", area);
    muteCheck_->setObjectName("ckMute");
    controls->addWidget(muteCheck_);
    volumeSlider_ = new QSlider(Qt::Horizontal, area);
    volumeSlider_->setObjectName("trcVolume");
    // Volume runs from 0 to 128 in steps of 1.
    volumeSlider_->setRange(0, 128);
    volumeSlider_->setSingleStep(1);
    controls->addWidget(volumeSlider_, 1);
    column->addLayout(controls);
    column->addStretch(1);
    return area;
}

// Builds a two-row grid. Row 0 holds the format caption, the profile name with the catalog button,
// and Default; row 1 holds the folder caption, the folder edit, and Browse with Open. Start spans
// both rows in column 3, and only column 1 stretches. The function also creates the hidden
// controls and the OutputFormatBox, and wires every control.
QWidget* MainWindow::BuildOutputGroup(QWidget* parent)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName("grpOutput");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    profileNameEdit_ = new QLineEdit(group);
    profileNameEdit_->setObjectName("edt1");
    // The name is read-only with an arrow cursor. It changes only through the OutputFormatBox, and
    // each change reaches LoadProfile through textChanged.
    profileNameEdit_->setReadOnly(true);
    profileNameEdit_->setCursor(Qt::ArrowCursor);
    profileNameEdit_->setTextMargins(4, 2, 0, 0);
    PaintCatalogBackground(profileNameEdit_);
    catalogButton_ = new QToolButton(group);
    catalogButton_->setObjectName("imgbtn1");
    catalogButton_->setArrowType(Qt::UpArrow);
    catalogButton_->setFixedWidth(22);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(profileNameEdit_, 1);
    formatRow->addWidget(catalogButton_);
    auto* formatCaption = new QLabel("Output Format:", group);
    formatCaption->setBuddy(profileNameEdit_);
    QPushButton* defaultButton = NamedButton(group, "Default", "btnDefault");

    outputFolderEdit_ = new QLineEdit(group);
    outputFolderEdit_->setObjectName("edDirectory");
    outputFolderEdit_->setReadOnly(true);
    PaintCatalogBackground(outputFolderEdit_);
    auto* folderCaption = new QLabel("Output Directory:", group);
    folderCaption->setBuddy(outputFolderEdit_);
    QPushButton* browse = NamedButton(group, "Brows", "btnBrows");
    QPushButton* open = NamedButton(group, "Open", "btnOpen");
    auto* folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(4);
    folderButtons->addWidget(browse);
    folderButtons->addWidget(open);

    QPushButton* start = NamedButton(group, "&Start", "btnStart");
    start->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    start->setMinimumSize(96, 48);
    QFont bold = start->font();
    bold.setBold(true);
    start->setFont(bold);

    grid->addWidget(formatCaption, 0, 0);
    grid->addLayout(formatRow, 0, 1);
    grid->addWidget(defaultButton, 0, 2);
    grid->addWidget(folderCaption, 1, 0);
    grid->addWidget(outputFolderEdit_, 1, 1);
    grid->addLayout(folderButtons, 1, 2);
    // Start sits at row 0, column 3, spanning 2 rows and 1 column.
    grid->addWidget(start, 0, 3, 2, 1);
    grid->setColumnStretch(1, 1);

    // Hidden at all times: the output settings button, the output-format combo and the run buttons.
    QPushButton* settingsButton = NamedButton(group, "&Settings", "btnSettings");
    formatCombo_ = new QComboBox(group);
    formatCombo_->setObjectName("cbOutputFormat");
    stopRunButton_ = NamedButton(group, "Stop", "btnStop");
    pauseRunButton_ = NamedButton(group, "Pause", "btnPause");
    resumeRunButton_ = NamedButton(group, "Resume", "btnResume");
    // These stay hidden but exist so that their signals keep working. Only the settings button and
    // the combo are left enabled; the three run buttons start disabled.
    for (QWidget* hidden : std::initializer_list<QWidget*>{settingsButton, formatCombo_, stopRunButton_,
                                                           pauseRunButton_, resumeRunButton_}) {
        hidden->hide();
        hidden->setEnabled(hidden == settingsButton || hidden == formatCombo_);
    }

    // The box drives profileNameEdit_ and catalogButton_ from catalog_ and settings_. It is
    // parented to centralWidget(), which BuildLayout sets before calling this function.
    formatBox_ = new OutputFormatBox(catalog_, settings_, profileNameEdit_, catalogButton_, centralWidget());
    // A profile chosen in the box goes to ChooseProfile.
    formatBox_->onProfileChosen = [this](const CurrentProfile& profile) {
        ChooseProfile(profile);
    };
    connect(profileNameEdit_, &QLineEdit::textChanged, this, [this] { LoadProfile(); });
    connect(defaultButton, &QPushButton::clicked, this, [this] { parameters_->RestoreDefaults(); });
    // Every text change, including one made in code such as Browse filling the edit, is written to
    // the settings at once and the destinations are recomputed.
    connect(outputFolderEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        settings_.WriteString(settings::kSection, settings::kOutputDir, text.toStdString());
        RefreshDestinations();
    });
    connect(browse, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseOutputFolder(); }); });
    connect(open, &QPushButton::clicked, this, [this] { Guarded([this] { OpenOutputFolder(); }); });
    // Start and the hidden settings button trigger the menu actions, so every route runs the same
    // handler. The actions are read at click time and only need BuildMenus to have run before the
    // first click.
    connect(start, &QPushButton::clicked, this, [this] { startAction_->trigger(); });
    connect(stopRunButton_, &QPushButton::clicked, this, [this] { Guarded([this] { run_->Stop(); }); });
    connect(pauseRunButton_, &QPushButton::clicked, this, [this] { Guarded([this] { run_->Pause(); }); });
    connect(resumeRunButton_, &QPushButton::clicked, this, [this] { Guarded([this] { run_->Resume(); }); });
    connect(settingsButton, &QPushButton::clicked, this, [this] { settingsAction_->trigger(); });
    // activated fires only on the user's choice, not on setCurrentIndex. Filling the combo from a
    // profile therefore writes nothing back.
    connect(formatCombo_, &QComboBox::activated, this, [this](int index) {
        settings_.WriteInteger(settings::kSection, settings::kOutputFormat, index);
    });
    return group;
}

} // namespace varno::ui
