// `SettingsDialog` ("Settings"): the output profile, its ten parameters and its target size chosen in
// one window and committed together. It has its own catalog list and its own parameter editor, which holds
// every change until OK writes the profile's section, "Description", the catalog's expand state and the
// chosen profile in one go; Cancel writes nothing.
#pragma once

#include "devices/prompter.h"
#include "profiles/catalog_list.h"
#include "profiles/ini_file.h"
#include "profiles/parameter_rules.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace varno::ui {

class OutputFormatBox;
class ParameterPanel;

class SettingsDialog : public QDialog
{
public:
    static constexpr int kWidth = 475;
    static constexpr int kHeight = 370;

    SettingsDialog(const IniFile& settings, const IniFile& formatFile, Edition edition, Prompter& prompter,
                   QWidget* parent);
    ~SettingsDialog() override;

    // Called after OK has written the choices: the main window shows the new profile.
    std::function<void()> onCommitted;

    // Shows the dialog modally; true when it was closed with OK.
    bool ShowModal();
    // Size, catalog and every value read afresh, as each show does.
    void PrepareShow();

    void OkClicked();
    void CancelClicked();
    void DefaultClicked();

    const CurrentProfile& Profile() const { return profile_; }
    ParameterPanel* Parameters() const { return panel_; }
    OutputFormatBox* FormatBox() const { return formatBox_; }
    QLineEdit* NameBox() const { return nameBox_; }
    QLineEdit* TargetSizeBox() const { return targetSizeBox_; }

private:
    void ChooseProfile(const CurrentProfile& profile);
    void LoadProfile();
    // The "Target size" field beside the video bit rate: megabytes, empty when the bit rate rules.
    void AddTargetSizeField();
    // False, with the message shown, when the field holds no size.
    bool TargetSizeAccepted();
    // Writes everything OK stores in one replacement of the file; false when the file cannot be written.
    bool WriteChoices();

    const IniFile& settings_;
    Prompter& prompter_;
    CatalogList catalog_;
    ParameterEditor editor_;
    CurrentProfile profile_;

    QLineEdit* nameBox_ = nullptr;
    QToolButton* dropButton_ = nullptr;
    OutputFormatBox* formatBox_ = nullptr;
    ParameterPanel* panel_ = nullptr;
    QLineEdit* targetSizeBox_ = nullptr;
};

} // namespace varno::ui
