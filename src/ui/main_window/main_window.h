// `MainWindow`: the main window. It owns the product information, the catalog and the parameter
// editor, lays out the job list, the preview area, the parameter groups and the output controls, and
// runs the start-up, skin and close rules.
#pragma once

#include "convert/convert_component.h"
#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "devices/system_shutdown.h"
#include "jobs/after_run.h"
#include "player/player.h"
#include "profiles/catalog_list.h"
#include "profiles/global_object.h"
#include "profiles/ini_file.h"
#include "profiles/parameter_rules.h"
#include "ui/dialogs/progress_window.h"
#include "ui/widgets/folder_picker.h"
#include "ui/widgets/skins.h"
#include "update/update_check.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QTreeWidget;

namespace varno::ui {

class OutputFormatBox;
class RunControl;
class ParameterPanel;
class AboutWindow;
class SettingsDialog;
class PreferenceDialog;
class FileInfoWindow;
class MainPreview;
class Preview;
class SeekBar;
class CropDialog;
class EffectDialog;
class SubtitleDialog;
class FileAdder;
class TrimDialog;
class VideoPanel;

struct MainWindowServices
{
    std::string ExecutableFolder; // ends in "/"
    Prompter& MessageBoxes;
    DesktopLauncher& Desktop;
    FolderPicker::DiscCheck IsOnDisc;
    // Powers the machine off after a run when asked; none: the system's own.
    ShutdownAction* Shutdown = nullptr;
    // The preview player's sound and clock; none: the sound card and the machine's clock.
    PlayerDevices PreviewDevices = {};
    // The files "Add" adds; none: the file-open dialog asks.
    std::function<QStringList()> ChooseFiles = nullptr;
    // The subtitle file the subtitle dialog's Browse picks, starting at the path given; none: the
    // file-open dialog asks.
    std::function<std::string(const std::string& current)> ChooseSubtitleFile = nullptr;
    // The web pages the menus and the About window offer; an entry without one is hidden.
    WebAddresses Addresses = BuiltWebAddresses();
};

class MainWindow : public QMainWindow
{
public:
    static constexpr int kWidth = 786;
    static constexpr int kHeight = 522;

    explicit MainWindow(MainWindowServices services);
    ~MainWindow() override;

    const ProductInfo& Global() const { return global_; }
    const IniFile& Settings() const { return settings_; }
    const CurrentProfile& Profile() const { return profile_; }
    ParameterPanel* Parameters() const { return parameters_; }
    OutputFormatBox* FormatBox() const { return formatBox_; }
    // The skin item shown checked, -1 for none.
    int CheckedSkin() const { return checkedSkin_; }

    // Tools > Skin: applies skin `index` unless its item is already checked.
    void ChooseSkin(int index);
    // The folder picker, created on first use and kept.
    FolderPicker& Folders();
    AboutWindow& About();
    // The output settings dialog, the preferences dialog and the file information window, each created
    // on first use and kept.
    SettingsDialog& OutputSettings();
    PreferenceDialog& Preferences();
    FileInfoWindow& FileInformation();
    // The trim dialog, created on first use and kept.
    TrimDialog& Trim();
    // The crop dialog of the last opening (a fresh one each time), or nullptr.
    CropDialog* Crop() const { return crop_.get(); }
    // The effect and watermark dialog of the last opening (a fresh one each time), or nullptr.
    EffectDialog* Effects() const { return effects_.get(); }
    // The subtitle dialog of the last opening (a fresh one each time), or nullptr.
    SubtitleDialog* Subtitles() const { return subtitles_.get(); }
    // Set when the window closes to install a newer version: no question is asked.
    void SetClosingForUpgrade(bool closing) { closingForUpgrade_ = closing; }
    bool ClosingForUpgrade() const { return closingForUpgrade_; }
    // The notice list and the newest version the update check found.
    const std::vector<Notice>& Notices() const { return notices_.Notices; }
    const std::string& LatestVersion() const { return notices_.LatestVersion; }

    ConvertComponent& Component() { return component_; }
    RunControl& Run() { return *run_; }
    // "Start": the frame size is committed, then the checked jobs run.
    void StartRun();
    // Adds files to the job list as "Add" and a drop do, after loading the media libraries. The files
    // are read on a thread of their own while the window goes on answering; `added` gets the number of
    // rows added once they are in the list (0 at once when nothing can be added now: a run or another
    // adding is under way, or the libraries do not load).
    void AddFiles(const QStringList& paths, std::function<void(int added)> added = nullptr);
    // While files are being added, "Add" and "Start" are off.
    bool Adding() const;
    // The files named on the command line: added as "Add" adds them; the first is selected and shown
    // in the preview, paused on its first picture.
    void OpenFiles(const QStringList& paths);
    MainPreview& Preview() { return *preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Layout and menus.
    void BuildLayout();
    QWidget* BuildPreviewArea(QWidget* parent);
    QWidget* BuildOutputGroup(QWidget* parent);
    void BuildToolBar();
    void BuildMenus();
    QAction* NewAction(const char* caption, const char* name);
    // A menu entry that opens a web page; none when the build gave no address.
    void AddWebPageItem(QMenu* menu, const char* caption, const char* name, const std::string& address);
    void UpdateEditCommands();
    void UpdateListPopup();
    void UpdateSkinMenu();
    void SyncSkinChecks();

    // Start-up and shut-down.
    void ApplyStoredSkin();
    void FirstShow();
    void StopPreview();
    void PreviewBack();
    void RunUpdateCheck();
    void ShutDownWork();

    // Profile and output folder.
    void ChooseProfile(const CurrentProfile& profile);
    void ShowProfileName(const std::string& name);
    // The combos and the job list's output names follow the current profile.
    void LoadProfile();
    // The job list's output names as a run started now would write them.
    void RefreshDestinations();
    void BrowseOutputFolder();
    void OpenOutputFolder();
    void ShowSettingsDialog();
    // After the settings dialog's OK: the catalog, the profile box and the combos show what it stored.
    void ShowCommittedSettings();
    void ShowPreferences();
    void ShowFileInformation();
    void ShowTrim();
    void ShowEffects();
    void ShowCrop();
    void ShowSubtitles();
    std::string ChooseSubtitleFile(const std::string& current);

    // Job list commands.
    // The list as it stands goes to the job list file.
    void SaveJobs();
    // The list of the last session, at start; a file that cannot be read is set aside and said so.
    void RestoreJobs();
    void ConvertSelectedAgain();
    void ChooseFilesToAdd();
    bool LoadConversionLibraries();
    bool HasSelectedJob() const;
    void SetAllChecks(int mode);
    void SetSelectedCheck(bool checked);

    MainWindowServices services_;
    ProductInfo global_;
    IniFile settings_;
    IniFile formatFile_;
    std::vector<std::string> skippedProfileFiles_; // the profile files' messages, shown once
    CatalogList catalog_;
    CurrentProfile profile_;
    ParameterEditor editor_;
    ConvertComponent component_;
    SystemShutdown systemShutdown_;
    // Filled by the update check: the notices of the progress window and the newest version known.
    NoticeState notices_;
    UpdateCheck updateCheck_;
    std::unique_ptr<RunControl> run_;
    // Shown by the main window's preview and, in turn, by the editing dialogs.
    std::unique_ptr<ui::Preview> sharedPreview_;
    std::unique_ptr<MainPreview> preview_;
    std::unique_ptr<FileAdder> adder_;

    QTreeWidget* jobListView_ = nullptr;
    VideoPanel* previewPanel_ = nullptr;
    SeekBar* seekBar_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QToolButton* snapshotButton_ = nullptr;
    QCheckBox* muteCheck_ = nullptr;
    QSlider* volumeSlider_ = nullptr;
    ParameterPanel* parameters_ = nullptr;
    QLineEdit* profileNameEdit_ = nullptr;
    QToolButton* catalogButton_ = nullptr;
    OutputFormatBox* formatBox_ = nullptr;
    QLineEdit* outputFolderEdit_ = nullptr;
    QComboBox* formatCombo_ = nullptr;
    QPushButton* stopRunButton_ = nullptr;
    QPushButton* pauseRunButton_ = nullptr;
    QPushButton* resumeRunButton_ = nullptr;
    QPlainTextEdit* logView_ = nullptr;

    QAction* addAction_ = nullptr;
    QAction* removeAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* startAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* effectAction_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* skinMenu_ = nullptr;
    QMenu* listPopup_ = nullptr;
    QAction* convertAgainAction_ = nullptr;
    std::array<QAction*, kSkinCount> skinActions_{};

    int checkedSkin_ = 0;
    int appliedSkin_ = 0;
    bool firstShown_ = false;
    bool closingForUpgrade_ = false;
    // Restoring fills the list: saving waits until it holds what the file held.
    bool jobsRestored_ = false;
    std::unique_ptr<FolderPicker> folderPicker_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    std::unique_ptr<PreferenceDialog> preferences_;
    std::unique_ptr<FileInfoWindow> fileInformation_;
    std::unique_ptr<TrimDialog> trim_;
    std::unique_ptr<EffectDialog> effects_;
    std::unique_ptr<CropDialog> crop_;
    std::unique_ptr<SubtitleDialog> subtitles_;
};

} // namespace varno::ui
