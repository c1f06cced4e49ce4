/*
 * Builds the preferences dialog from four sections: snapshot options, priority radio buttons, a
 * parallel-jobs spin box and the subtitle style. `PrepareShow` sets the ranges, loads
 * `ProgramSettings` and the subtitle style into the widgets, and records how each snapshot box was
 * shown. OK runs `WriteValues` inside `Guarded`. If writing fails, it reports the unwritable
 * settings and leaves the dialog open. A folder picked with Browse is written at once, while
 * Default only resets the widgets and nothing is stored until OK.
 */
#include "ui/dialogs/preference_dialog.h"

#include "jobs/run_setup.h"
#include "jobs/subtitle_style_settings.h"
#include "profiles/program_settings.h"
#include "profiles/settings_keys.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/unwritable_settings.h"
#include "ui/widgets/dialog_buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace varno::ui {

namespace {
// These bounds are applied to both quality widgets in `PrepareShow`, not in the constructor.
constexpr int kQualityMinimum = 1;
constexpr int kQualityMaximum = 100;
// This is the button id of "Normal": ids follow the order of `kPriorityCaptions`.
constexpr int kPriorityNormal = 1;
// Each caption's index becomes its button id, and that id is the stored priority value. Reordering
// this list changes what every stored value means.
constexpr const char* kPriorityCaptions[] = {"Idle", "Normal", "Lower", "Lowest"};

QCheckBox* NamedCheck(QWidget* parent, const char* caption, const char* name)
{
    auto* check = new QCheckBox(QString::fromLatin1(caption), parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QLabel* NamedLabel(QWidget* parent, const QString& caption, const char* name)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

// `settings_` is held by reference and must outlive the dialog. The constructor only builds
// widgets; they hold no values until `PrepareShow`. OK, Browse and Open go through `Guarded`,
// while Default and Cancel call their handlers directly.
PreferenceDialog::PreferenceDialog(const IniFile& settings, Prompter& prompter, DesktopLauncher& desktop,
                                   std::function<std::string(const std::string& current)> chooseFolder,
                                   QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter), desktop_(desktop),
      chooseFolder_(std::move(chooseFolder))
{
    setObjectName("frmPreference");
    setWindowTitle("Preference");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(BuildSnapshotGroup());
    layout->addWidget(BuildPriorityGroup());
    layout->addWidget(BuildSimultaneousRow());
    layout->addWidget(BuildSubtitleGroup());
    layout->addStretch(1);

    const DialogButtons buttons = AddDialogButtons(this, layout);
    QPushButton* defaultButton = buttons.Default;
    QPushButton* ok = buttons.Ok;
    QPushButton* cancel = buttons.Cancel;

    connect(defaultButton, &QPushButton::clicked, this, [this] { DefaultClicked(); });
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { OkClicked(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

QWidget* PreferenceDialog::BuildSnapshotGroup()
{
    auto* group = new QGroupBox("Snapshot", this);
    group->setObjectName("grpSnapshot");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    // The folder box is read-only with click focus only: Tab skips it, but a click still lets the
    // path be scrolled or selected. The `Midlight` base sets it apart from editable boxes.
    folderBox_ = new QLineEdit(group);
    folderBox_->setObjectName("edtSnapDirectory");
    folderBox_->setReadOnly(true);
    folderBox_->setFocusPolicy(Qt::ClickFocus);
    QPalette face = folderBox_->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Midlight));
    folderBox_->setPalette(face);
    QPushButton* browse = NamedButton(group, "&Brows", "btnBrows");
    QPushButton* open = NamedButton(group, "&Open", "btnOpen");
    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(4);
    folderRow->addWidget(folderBox_, 1);
    folderRow->addWidget(browse);
    folderRow->addWidget(open);
    // The folder gets the group's whole width under its caption, so a usual path is shown whole.
    grid->addWidget(NamedLabel(group, "Snapshot folder:", "lbl1"), 0, 0);
    grid->addLayout(folderRow, 1, 0, 1, 4);

    smallSize_ = NamedCheck(group, "Small Size", "ckSmallSize");
    fullSize_ = NamedCheck(group, "Full Size", "ckFullSize");
    grid->addWidget(NamedLabel(group, "Snapshot size:", "lbl2"), 2, 0);
    grid->addWidget(smallSize_, 2, 1);
    grid->addWidget(fullSize_, 2, 2);

    bmp_ = NamedCheck(group, "BMP", "ckBmp");
    jpg_ = NamedCheck(group, "JPG", "ckJpg");
    grid->addWidget(NamedLabel(group, "Snapshot format:", "lbl3"), 3, 0);
    grid->addWidget(bmp_, 3, 1);
    grid->addWidget(jpg_, 3, 2);

    qualityBox_ = new QSpinBox(group);
    qualityBox_->setObjectName("spedCmp");
    qualityBox_->setToolTip("The JPEG quality setting: from 1 (smallest files) to 100 (best pictures).");
    qualitySlider_ = new QSlider(Qt::Horizontal, group);
    qualitySlider_->setObjectName("trcCmp");
    qualitySlider_->setTickPosition(QSlider::TicksBelow);
    qualitySlider_->setTickInterval(10);
    grid->addWidget(NamedLabel(group, "Jpg Compression Quality:", "lbl4"), 4, 0);
    grid->addWidget(qualityBox_, 4, 1);
    grid->addWidget(qualitySlider_, 4, 2, 1, 2);
    auto* explanation = NamedLabel(group, "(The higher the value, the better the image quality.)", "lbl5");
    grid->addWidget(explanation, 5, 0, 1, 4);
    // Only column 3 stretches, so the check boxes and spin box stay next to their captions. The
    // slider spans columns 2 and 3, so it takes up the spare width.
    grid->setColumnStretch(3, 1);

    connect(browse, &QPushButton::clicked, this, [this] { Guarded([this] { BrowseClicked(); }); });
    connect(open, &QPushButton::clicked, this, [this] { Guarded([this] { OpenClicked(); }); });
    // `clicked` fires only on a user click, not on `setChecked`. Loading in `PrepareShow` can
    // therefore show both boxes of a pair unchecked without being corrected.
    connect(smallSize_, &QCheckBox::clicked, this, [this] { KeepOneOfPair(smallSize_, fullSize_); });
    connect(fullSize_, &QCheckBox::clicked, this, [this] { KeepOneOfPair(fullSize_, smallSize_); });
    connect(bmp_, &QCheckBox::clicked, this, [this] { KeepOneOfPair(bmp_, jpg_); });
    // Only a click on JPG can change `jpg_` here, since a BMP click never unchecks it. That is why
    // only this handler refreshes the quality widgets.
    connect(jpg_, &QCheckBox::clicked, this, [this] {
        KeepOneOfPair(jpg_, bmp_);
        EnableQuality();
    });
    // The two connections keep the slider and box equal without looping: `setValue` with an
    // unchanged value emits no `valueChanged`.
    connect(qualitySlider_, &QSlider::valueChanged, qualityBox_, &QSpinBox::setValue);
    connect(qualityBox_, &QSpinBox::valueChanged, qualitySlider_, &QSlider::setValue);
    return group;
}

// The radio buttons get ids 0 to 3 in caption order. The `QButtonGroup` is exclusive by default,
// so at most one is checked.
QWidget* PreferenceDialog::BuildPriorityGroup()
{
    auto* group = new QGroupBox("Work priority", this);
    group->setObjectName("rdGrpPriority");
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(8, 4, 8, 6);
    priorityGroup_ = new QButtonGroup(group);
    int position = 0;
    for (const char* caption : kPriorityCaptions) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), group);
        button->setObjectName(QStringLiteral("rdPriority%1").arg(position));
        priorityGroup_->addButton(button, position++);
        row->addWidget(button, 1);
    }
    return group;
}

QWidget* PreferenceDialog::BuildSimultaneousRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    simultaneousBox_ = new QSpinBox(row);
    simultaneousBox_->setObjectName("spedSimultaneous");
    simultaneousBox_->setToolTip("How many files of a run are converted at the same time.");
    auto* caption = NamedLabel(row, "Simultaneous conversions:", "lblSimultaneous");
    caption->setBuddy(simultaneousBox_);
    layout->addWidget(caption);
    layout->addWidget(simultaneousBox_);
    layout->addWidget(
        NamedLabel(row, QStringLiteral("(1 to %1)").arg(MostSimultaneous()), "lblSimultaneousRange"));
    layout->addStretch(1);
    return row;
}

QWidget* PreferenceDialog::BuildSubtitleGroup()
{
    auto* group = new QGroupBox("Burned-in subtitles", this);
    group->setObjectName("grpSubtitles");
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(8, 4, 8, 6);
    // The combo box is not editable, so only listed fonts can be picked. `ShowSubtitleStyle` adds
    // the stored font to the list when it is missing.
    subtitleFont_ = new QFontComboBox(group);
    subtitleFont_->setObjectName("cmbSubtitleFont");
    subtitleFont_->setEditable(false);
    subtitleSize_ = new QSpinBox(group);
    subtitleSize_->setObjectName("spedSubtitleSize");
    subtitleSize_->setRange(kLeastSubtitleFontSize, kLargestSubtitleFontSize);
    subtitleSize_->setToolTip("The letters' size on a picture 288 lines high; they grow with the picture.");
    subtitleOutline_ = new QSpinBox(group);
    subtitleOutline_->setObjectName("spedSubtitleOutline");
    subtitleOutline_->setRange(0, kLargestSubtitleOutline);
    subtitleOutline_->setToolTip("The width of the dark outline around the letters; 0 for none.");
    row->addWidget(NamedLabel(group, "Font:", "lblSubtitleFont"));
    row->addWidget(subtitleFont_, 1);
    row->addWidget(NamedLabel(group, "Size:", "lblSubtitleSize"));
    row->addWidget(subtitleSize_);
    row->addWidget(NamedLabel(group, "Outline:", "lblSubtitleOutline"));
    row->addWidget(subtitleOutline_);
    return group;
}

// After `addItem`, `findText` finds the appended entry, so a stored font that is not installed is
// still selected. OK then writes the same name back.
void PreferenceDialog::ShowSubtitleStyle(const SubtitleStyle& style)
{
    // A font that is not installed stays the choice, as the settings hold it.
    const QString font = QString::fromStdString(style.FontName);
    if (subtitleFont_->findText(font) < 0)
        subtitleFont_->addItem(font);
    subtitleFont_->setCurrentIndex(subtitleFont_->findText(font));
    subtitleSize_->setValue(style.FontSize);
    subtitleOutline_->setValue(style.Outline);
}

// Both the range label and the box's upper limit come from this value.
int PreferenceDialog::MostSimultaneous()
{
    return ParallelTasks(0);
}

bool PreferenceDialog::ShowModal()
{
    PrepareShow();
    return exec() == QDialog::Accepted;
}

// The tooltip holds the whole path. Setting the cursor to 0 shows the start of a long path rather
// than its end.
void PreferenceDialog::ShowFolder(const std::string& folder)
{
    folderBox_->setText(QString::fromStdString(folder));
    folderBox_->setToolTip(folderBox_->text());
    folderBox_->setCursorPosition(0);
}

// The height grows to the size hint when the contents need more than `kHeight`. Ranges are set
// before any value because a `QSpinBox` starts at 0 to 99: a stored quality of 100 loaded first
// would be clamped to 99.
void PreferenceDialog::PrepareShow()
{
    setFixedSize(kWidth, std::max(kHeight, sizeHint().height()));
    qualityBox_->setRange(kQualityMinimum, kQualityMaximum);
    qualitySlider_->setRange(kQualityMinimum, kQualityMaximum);
    simultaneousBox_->setRange(1, MostSimultaneous());

    const ProgramSettings stored = ReadProgramSettings(settings_);
    ShowFolder(stored.SnapOutPutDir);
    fullSize_->setChecked(stored.SnapFullSize);
    smallSize_->setChecked(stored.SnapSmallSize);
    bmp_->setChecked(stored.SnapBmp);
    jpg_->setChecked(stored.SnapJpg);
    // This records each box's state right after loading, in the same order as `SnapshotFlags`:
    // BMP, JPG, full, small. `WriteValues` compares against these to tell which boxes were left
    // alone.
    for (std::size_t flag = 0; flag < shownFlags_.size(); ++flag)
        shownFlags_[flag] = SnapshotFlags()[flag].Box->isChecked();
    EnableQuality();
    SetQuality(stored.JpgCmp);
    SetPriority(stored.Priority);
    // 0 stands for one per core.
    simultaneousBox_->setValue(stored.ParallelJobs == 0 ? MostSimultaneous() : stored.ParallelJobs);
    ShowSubtitleStyle(ReadSubtitleStyle(settings_));
}

int PreferenceDialog::Priority() const
{
    // Returns -1 when no button is checked, and OK writes that -1 as the priority.
    return priorityGroup_->checkedId();
}

// An exclusive group will not uncheck its checked button, so exclusivity is lifted while all
// buttons are cleared. For example, a stored 7 finds no button, all four end unchecked, and
// `Priority()` returns -1.
void PreferenceDialog::SetPriority(int position)
{
    if (QAbstractButton* button = priorityGroup_->button(position)) {
        button->setChecked(true);
        return;
    }
    // A stored value outside the four positions selects none.
    priorityGroup_->setExclusive(false);
    for (QAbstractButton* button : priorityGroup_->buttons())
        button->setChecked(false);
    priorityGroup_->setExclusive(true);
}

// The slider takes the box's value after clamping. A stored 150 shows as 100 in both.
void PreferenceDialog::SetQuality(int quality)
{
    qualityBox_->setValue(quality);
    qualitySlider_->setValue(qualityBox_->value());
}

// Both boxes of a pair may be checked at once. For example, with both checked, unchecking BMP is
// kept; with only JPG checked, unchecking JPG checks it again.
void PreferenceDialog::KeepOneOfPair(QCheckBox* clicked, QCheckBox* other)
{
    if (!clicked->isChecked() && !other->isChecked())
        clicked->setChecked(true);
}

void PreferenceDialog::EnableQuality()
{
    qualityBox_->setEnabled(jpg_->isChecked());
    qualitySlider_->setEnabled(jpg_->isChecked());
}

// With no chooser, the folder is empty and nothing happens. A cancelled pick or the same folder
// writes nothing either. Any other pick goes straight to the settings file, so Cancel does not
// undo it.
void PreferenceDialog::BrowseClicked()
{
    const std::string folder =
        chooseFolder_ ? chooseFolder_(folderBox_->text().toStdString()) : std::string();
    if (folder.empty() || QString::fromStdString(folder) == folderBox_->text())
        return;
    settings_.WriteString(settings::kSection, settings::kSnapOutputDir, folder);
    ShowFolder(folder);
}

// A box text of two characters or fewer opens nothing. The folder opened is read from the
// settings, not from the box. After Default, it is still the stored folder until OK writes the new
// one.
void PreferenceDialog::OpenClicked()
{
    if (folderBox_->text().size() <= 2)
        return;
    desktop_.OpenFolder(
        settings_.ReadString(settings::kSection, settings::kSnapOutputDir, settings::DefaultOutputFolder()));
}

// Only the widgets change here; nothing is written until OK. `shownFlags_` stays as loaded, so a
// box that Default leaves as it was shown still keeps its stored number.
void PreferenceDialog::DefaultClicked()
{
    ShowFolder(settings::DefaultOutputFolder());
    bmp_->setChecked(true);
    jpg_->setChecked(false);
    fullSize_->setChecked(true);
    smallSize_->setChecked(false);
    EnableQuality();
    SetPriority(kPriorityNormal);
    SetQuality(kDefaultQuality);
    simultaneousBox_->setValue(settings::kParallelJobsDefault);
    ShowSubtitleStyle(SubtitleStyle{});
}

void PreferenceDialog::OkClicked()
{
    // When writing fails, the dialog stays open with its values so OK can be tried again.
    if (!WriteValues()) {
        ReportUnwritableSettings(prompter_, settings_);
        return;
    }
    accept();
}

void PreferenceDialog::CancelClicked()
{
    reject();
}

// The order here must match `shownFlags_` indices and the loop in `PrepareShow`.
std::array<PreferenceDialog::SnapshotFlag, 4> PreferenceDialog::SnapshotFlags() const
{
    using namespace settings;
    return {{{bmp_, kSnapBmp, shownFlags_[0]},
             {jpg_, kSnapJpg, shownFlags_[1]},
             {fullSize_, kSnapFullSize, shownFlags_[2]},
             {smallSize_, kSnapSmallSize, shownFlags_[3]}}};
}

bool PreferenceDialog::WriteValues()
{
    using namespace settings;
    // An empty folder box is written as the default output folder.
    const std::string folder =
        folderBox_->text().isEmpty() ? DefaultOutputFolder() : folderBox_->text().toStdString();
    // All writes of this section go through one `Update` of the document. Each `write(...) && ok`
    // runs the write before testing `ok`, so one failed key does not skip the others. The subtitle
    // style is written only when this `Update` succeeds, because `&&` short-circuits.
    return settings_.Update([&](IniDocument& document) {
        auto write = [&](std::string_view key, const std::string& value) {
            return document.SetValue(kSection, key, value);
        };
        auto flag = [](const QCheckBox* box) {
            return std::string(box->isChecked() ? "1" : "0");
        };
        bool ok = write(kSnapOutputDir, folder);
        // A box left as shown keeps the number stored, 2 as much as 1.
        for (const SnapshotFlag& snapshot : SnapshotFlags()) {
            // A box is skipped only when it still matches how it was shown and its key already
            // exists. For example, a stored BMP flag of 2, shown checked and left checked, stays
            // 2; unchecking and checking it again also keeps 2, since only the end state is
            // compared.
            const bool kept = snapshot.Box->isChecked() == snapshot.Shown &&
                              document.Value(kSection, snapshot.Key).has_value();
            if (!kept)
                ok = write(snapshot.Key, flag(snapshot.Box)) && ok;
        }
        if (qualityBox_->value() > 0)
            ok = write(kJpgCompression, std::to_string(qualityBox_->value())) && ok;
        ok = write(kPriority, std::to_string(Priority())) && ok;
        return write(kParallelJobs, std::to_string(simultaneousBox_->value())) && ok;
    }) && WriteSubtitleStyle(settings_, SubtitleStyle{subtitleFont_->currentText().toStdString(),
                                                      subtitleSize_->value(), subtitleOutline_->value()});
}

} // namespace varno::ui
