// `PreferenceDialog` ("Preference"): the snapshot folder, sizes, formats and JPEG quality, the worker
// priority, how many conversions of a run go at once, and the font, size and outline of burned-in
// subtitles. OK writes them to the "settings" and "Subtitles" sections in one go; a folder picked with
// "&Brows" is written at once; Cancel writes nothing else.
#pragma once

#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "jobs/subtitle_choice.h"
#include "profiles/ini_file.h"

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <string_view>

class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;

namespace varno::ui {

class PreferenceDialog : public QDialog
{
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 390;
    static constexpr int kDefaultQuality = 20;

    // `chooseFolder` shows the folder picker at the folder given and returns the chosen folder, empty
    // when none was chosen.
    PreferenceDialog(const IniFile& settings, Prompter& prompter, DesktopLauncher& desktop,
                     std::function<std::string(const std::string& current)> chooseFolder, QWidget* parent);

    // Shows the dialog modally; true when it was closed with OK.
    bool ShowModal();
    // Size, ranges and every value read afresh, as each show does.
    void PrepareShow();

    void BrowseClicked();
    void OpenClicked();
    void DefaultClicked();
    void OkClicked();
    void CancelClicked();

    QLineEdit* FolderBox() const { return folderBox_; }
    QCheckBox* SmallSize() const { return smallSize_; }
    QCheckBox* FullSize() const { return fullSize_; }
    QCheckBox* Bmp() const { return bmp_; }
    QCheckBox* Jpg() const { return jpg_; }
    QSpinBox* QualityBox() const { return qualityBox_; }
    QSlider* QualitySlider() const { return qualitySlider_; }
    QSpinBox* SimultaneousBox() const { return simultaneousBox_; }
    QFontComboBox* SubtitleFont() const { return subtitleFont_; }
    QSpinBox* SubtitleSize() const { return subtitleSize_; }
    QSpinBox* SubtitleOutline() const { return subtitleOutline_; }
    // The selected priority position, -1 for none.
    int Priority() const;
    void SetPriority(int position);

    // The most conversions that may run at once: one per processor core.
    static int MostSimultaneous();

private:
    QWidget* BuildSnapshotGroup();
    QWidget* BuildPriorityGroup();
    QWidget* BuildSimultaneousRow();
    QWidget* BuildSubtitleGroup();
    void ShowSubtitleStyle(const SubtitleStyle& style);
    // A click that would leave both boxes of a pair unchecked checks the clicked one again.
    void ShowFolder(const std::string& folder);
    void KeepOneOfPair(QCheckBox* clicked, QCheckBox* other);
    void EnableQuality();
    void SetQuality(int quality);
    bool WriteValues();
    // The snapshot boxes with their keys and what they showed when the dialog was shown.
    struct SnapshotFlag
    {
        QCheckBox* Box;
        std::string_view Key;
        bool Shown = false;
    };
    std::array<SnapshotFlag, 4> SnapshotFlags() const;

    const IniFile& settings_;
    Prompter& prompter_;
    DesktopLauncher& desktop_;
    std::function<std::string(const std::string& current)> chooseFolder_;

    QLineEdit* folderBox_ = nullptr;
    QCheckBox* smallSize_ = nullptr;
    QCheckBox* fullSize_ = nullptr;
    QCheckBox* bmp_ = nullptr;
    QCheckBox* jpg_ = nullptr;
    QSpinBox* qualityBox_ = nullptr;
    QSlider* qualitySlider_ = nullptr;
    QButtonGroup* priorityGroup_ = nullptr;
    QSpinBox* simultaneousBox_ = nullptr;
    QFontComboBox* subtitleFont_ = nullptr;
    QSpinBox* subtitleSize_ = nullptr;
    QSpinBox* subtitleOutline_ = nullptr;
    // Checked or not as each snapshot box was shown: a box left so keeps its stored value, whatever
    // number it holds.
    std::array<bool, 4> shownFlags_{};
};

} // namespace varno::ui
