/*
 * Builds a settings window from a read-only name box with a drop button, a parameter panel backed
 * by a held-writes editor, and a target-size field placed inside the panel. It then hands the name
 * box and button to an OutputFormatBox, which reports each picked profile through ChooseProfile.
 * Each show (PrepareShow) and each picked profile ends in LoadProfile, which points the editor at
 * the profile's format code, drops held changes and reloads the panel and the stored target size.
 * OK stores the panel's values and checks the target size, then writes everything in one settings
 * update; Cancel only drops held changes. profile_ is shared by all of these: the format box reads
 * its name, and WriteChoices reads its name and code.
 */
#include "ui/dialogs/settings_dialog.h"

#include "jobs/target_size.h"
#include "profiles/format_parameters.h"
#include "profiles/settings_keys.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/list_colours.h"
#include "ui/main_window/unwritable_settings.h"
#include "ui/profile_choice/output_format_box.h"
#include "ui/profile_choice/parameter_panel.h"
#include "ui/widgets/dialog_buttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace varno::ui {

SettingsDialog::SettingsDialog(const IniFile& settings, const IniFile& formatFile, Edition edition,
                               Prompter& prompter, QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter), catalog_(edition),
      editor_(settings, formatFile, prompter, ChoiceWrites::Held)
{
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    nameBox_ = new QLineEdit(this);
    nameBox_->setObjectName("edt1");
    nameBox_->setReadOnly(true);
    nameBox_->setCursor(Qt::ArrowCursor);
    nameBox_->setTextMargins(4, 2, 0, 0);
    QPalette colours = nameBox_->palette();
    colours.setColor(QPalette::Base, kCatalogBackground);
    nameBox_->setPalette(colours);
    dropButton_ = new QToolButton(this);
    dropButton_->setObjectName("imgbtn1");
    dropButton_->setArrowType(Qt::DownArrow);
    dropButton_->setFixedWidth(22);
    auto* caption = new QLabel("Output Format:", this);
    caption->setObjectName("Label1");
    caption->setBuddy(nameBox_);
    auto* formatRow = new QHBoxLayout;
    formatRow->setSpacing(0);
    formatRow->addWidget(caption);
    formatRow->addSpacing(6);
    formatRow->addWidget(nameBox_, 1);
    formatRow->addWidget(dropButton_);
    layout->addLayout(formatRow);

    // The panel edits through editor_, so its changes collect in the editor's held document and
    // are written only by WriteChoices.
    panel_ = new ParameterPanel(editor_, this, ParameterPanelLook{Qt::Vertical, true});
    layout->addWidget(panel_);
    // Must follow the panel's creation, because the field is put into the panel's video group.
    AddTargetSizeField();
    layout->addStretch(1);

    const DialogButtons buttons = AddDialogButtons(this, layout);
    QPushButton* defaultButton = buttons.Default;
    QPushButton* ok = buttons.Ok;
    QPushButton* cancel = buttons.Cancel;

    // Created after nameBox_ and dropButton_, because the box is given both of them.
    formatBox_ =
        new OutputFormatBox(catalog_, settings_, nameBox_, dropButton_, this, FormatBoxKind::SettingsDialog);
    // Reads profile_ on every call, so the box always sees the name last loaded or chosen.
    formatBox_->currentName = [this] {
        return profile_.CurrentFormatName;
    };
    formatBox_->onProfileChosen = [this](const CurrentProfile& profile) {
        ChooseProfile(profile);
    };

    connect(defaultButton, &QPushButton::clicked, this, [this] { DefaultClicked(); });
    connect(ok, &QPushButton::clicked, this, [this] { Guarded([this] { OkClicked(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

SettingsDialog::~SettingsDialog() = default;

bool SettingsDialog::ShowModal()
{
    PrepareShow();
    // OkClicked's accept makes this return Accepted; Cancel, Escape or the title bar return
    // Rejected.
    return exec() == QDialog::Accepted;
}

void SettingsDialog::PrepareShow()
{
    setFixedSize(kWidth, kHeight);
    // Runs before the catalog is rebuilt and before profile_ is replaced.
    formatBox_->HideList();
    // The box names the profile as the main window does; the code is the stored one.
    const std::string shownName = catalog_.BuildCatalog(settings_);
    profile_ = CurrentProfile{shownName, ReadCurrentProfile(settings_).CurrentFormatCode};
    // Refreshed only after BuildCatalog, so the list reflects the catalog just built.
    formatBox_->List()->Refresh();
    {
        // Blocks the name box's signals, so code connected to it does not react to this text set
        // by the program; the blocker ends with the block, before LoadProfile runs.
        const QSignalBlocker blocker(nameBox_);
        nameBox_->setText(QString::fromStdString(shownName));
    }
    LoadProfile();
}

void SettingsDialog::ChooseProfile(const CurrentProfile& profile)
{
    profile_ = profile;
    {
        const QSignalBlocker blocker(nameBox_);
        nameBox_->setText(QString::fromStdString(profile.CurrentFormatName));
    }
    LoadProfile();
}

void SettingsDialog::AddTargetSizeField()
{
    QGroupBox* group = panel_->VideoGroup();
    // The video group's layout is used as a grid: the caption goes in row 2, column 2 and the
    // field in row 2, column 3.
    auto* grid = static_cast<QGridLayout*>(group->layout());
    targetSizeBox_ = new QLineEdit(group);
    targetSizeBox_->setObjectName("edtTargetSize");
    targetSizeBox_->setPlaceholderText("none");
    targetSizeBox_->setToolTip("Make each output this many megabytes, encoded in two passes; empty: the bit "
                               "rate rules");
    auto* caption = new QLabel("Target size (MB):", group);
    caption->setBuddy(targetSizeBox_);
    grid->addWidget(caption, 2, 2);
    grid->addWidget(targetSizeBox_, 2, 3);
}

bool SettingsDialog::TargetSizeAccepted()
{
    // Trimmed first, so " 700 " is checked as "700", and a field holding only spaces counts as
    // empty, which is accepted as no target size.
    const std::string text = targetSizeBox_->text().trimmed().toStdString();
    if (text.empty() || ParseTargetSize(text))
        return true;
    prompter_.Show("Target size is not a valid value!");
    targetSizeBox_->setFocus();
    targetSizeBox_->selectAll();
    return false;
}

// Every load starts from what is stored: choices abandoned for another profile are dropped with it.
void SettingsDialog::LoadProfile()
{
    // The editor is pointed at the new format code before held values are dropped and the panel
    // reloads, so the panel reads this profile's values.
    editor_.SetFormatCode(profile_.CurrentFormatCode);
    editor_.DiscardHeld();
    panel_->Load();
    const std::string section = settings::FormatSection(profile_.CurrentFormatCode);
    const std::string stored =
        settings_.LoadSection(section).Value(section, format_keys::kParaTargetSize).value_or("");
    targetSizeBox_->setText(QString::fromStdString(stored));
    // The field is usable only while the video bit rate box is, because a target size takes the
    // place of the bit rate.
    targetSizeBox_->setEnabled(panel_->Combo(ParamCombo::VideoBitRate)->isEnabled());
}

void SettingsDialog::DefaultClicked()
{
    panel_->RestoreDefaults();
    targetSizeBox_->clear();
}

void SettingsDialog::OkClicked()
{
    formatBox_->HideList();
    // Held values are dropped before StoreAll, so the held document ends up with exactly what the
    // panel shows now.
    editor_.DiscardHeld();
    // A value a check refuses keeps the dialog open with its message; nothing is written.
    if (!panel_->StoreAll() || !TargetSizeAccepted())
        return;
    // A write failure reports the settings file and leaves the dialog open with every value as
    // typed.
    if (!WriteChoices()) {
        ReportUnwritableSettings(prompter_, settings_);
        return;
    }
    // accept runs first, so onCommitted runs with the dialog hidden and the file already written.
    accept();
    if (onCommitted)
        onCommitted();
}

void SettingsDialog::CancelClicked()
{
    formatBox_->HideList();
    editor_.DiscardHeld();
    reject();
}

bool SettingsDialog::WriteChoices()
{
    using namespace format_keys;
    const std::string section = settings::FormatSection(profile_.CurrentFormatCode);
    const IniDocument& held = editor_.Held();
    const ComboState& size = panel_->State()[ParamCombo::VideoSize];
    // The SetValue call comes before && ok in each step, so every step still runs after an earlier
    // one has failed. The combined result is what the lambda returns.
    return settings_.Update([&](IniDocument& document) {
        bool ok = document.SetValue(section, kDescription, profile_.CurrentFormatName);
        // Copies every value the editor holds for this profile's section over the stored one.
        for (const auto& [key, value] : held.Entries(section))
            ok = document.SetValue(section, key, value) && ok;
        // A typed frame size is stored as position -1, like every other typed value.
        if (size.ItemIndex < 0 && held.Value(section, kIVideoSize))
            ok = document.SetValue(section, kIVideoSize, "-1") && ok;
        // Written when it changed only, so a profile that never had one keeps its section as it was.
        const std::string targetSize = targetSizeBox_->text().trimmed().toStdString();
        if (targetSize != document.Value(section, kParaTargetSize).value_or(""))
            ok = document.SetValue(section, kParaTargetSize, targetSize) && ok;
        // The catalog state and the chosen profile's name and code go into the same update, so
        // they change together with the section.
        ok = catalog_.WriteCatalogState(document) && ok;
        ok = document.SetValue(settings::kSection, settings::kFormatName, profile_.CurrentFormatName) && ok;
        return document.SetValue(settings::kSection, settings::kFormatCode, profile_.CurrentFormatCode) && ok;
    });
}

} // namespace varno::ui
