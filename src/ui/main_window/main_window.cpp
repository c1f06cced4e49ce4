/*
 * Builds the program's main window and ties its parts together: the job list, a run controller, a
 * shared preview driven by a main preview, and a file adder that reads new sources. The
 * constructor loads profile files, applies the stored skin and builds the widgets; FirstShow runs
 * once, when the window first appears, to fill the format combo, restore the saved job list, build
 * the catalog and queue the update check. The editing dialogs each stop the preview, work on the
 * selected job, save the job list when accepted and hand the preview back when finished. While a
 * run is going, adding, editing and destination naming are all held back, because the run reads
 * the job records. Shutting down stops the adder, then the conversion component, then the preview.
 */
#include "ui/main_window/main_window.h"

#include "devices/qt/application_title.h"
#include "jobs/job_list_file.h"
#include "jobs/job_profile.h"
#include "jobs/leftover_temporaries.h"
#include "jobs/subtitle_keep_rule.h"
#include "jobs/subtitle_style_settings.h"
#include "profiles/catalog_data.h"
#include "profiles/extra_profiles.h"
#include "profiles/program_settings.h"
#include "profiles/settings_keys.h"
#include "ui/dialogs/about_window.h"
#include "ui/dialogs/file_info_window.h"
#include "ui/dialogs/preference_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/editing/crop_dialog.h"
#include "ui/editing/effect_dialog.h"
#include "ui/editing/subtitle_dialog.h"
#include "ui/editing/trim_dialog.h"
#include "ui/main_window/exception_handler.h"
#include "ui/main_window/file_adder.h"
#include "ui/main_window/job_list.h"
#include "ui/main_window/run_control.h"
#include "ui/preview/main_preview.h"
#include "ui/preview/preview.h"
#include "ui/preview/video_panel.h"
#include "ui/profile_choice/output_format_box.h"
#include "ui/profile_choice/parameter_panel.h"
#include "ui/widgets/program_pictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <iostream>

namespace varno::ui {

MainWindow::MainWindow(MainWindowServices services)
    : services_(std::move(services)),
      global_(ProductInfo::ForEdition(BuiltEdition(), services_.ExecutableFolder, services_.Addresses)),
      settings_(global_.SettingsFile()), formatFile_(global_.FormatFile(), false), catalog_(BuiltEdition()),
      editor_(settings_, formatFile_, services_.MessageBoxes)
{
    setObjectName("frmMain");
    // The modern formats and the user's own profile files join the catalog before anything reads it.
    skippedProfileFiles_ = LoadProfileFiles(global_);
    formatFile_.SetFallbackSections(ExtraFormatSections(BuiltEdition()));
    for (const std::string& message : skippedProfileFiles_)
        std::cerr << "varno: " << message << "\n";
    SetApplicationTitle(global_.ProductTitle());
    ApplyStoredSkin();
    // Registered with the window's message boxes; the destructor unregisters it with nullptr.
    InstallExceptionHandler(&services_.MessageBoxes);

    // A compact face keeps every caption and choice readable in the fixed window size.
    QFont compact = font();
    compact.setPointSizeF(8.5);
    setFont(compact);
    setWindowIcon(ProgramIcon(64));
    setWindowTitle(QString::fromStdString(global_.ProductTitle() + global_.VersionText()));
    BuildLayout();
    BuildMenus();
    BuildToolBar();
    // A shutdown service passed in wins; otherwise the window's own systemShutdown_ is used. After
    // a run the selected row is shown paused again.
    run_ = std::make_unique<RunControl>(
        RunControlServices{
            component_, *jobListView_, settings_, formatFile_, services_.MessageBoxes, services_.Desktop,
            services_.Shutdown ? *services_.Shutdown : systemShutdown_, global_.ProductTitle(),
            notices_.Notices, [this] { return notices_.LatestVersion; }, [this] { SaveJobs(); },
            [this](const std::string& text) { statusBar()->showMessage(QString::fromStdString(text)); },
            [this] {
                // preview_ is built after run_, so a callback that comes before then finds it
                // null.
                if (preview_)
                    preview_->ShowSelectedPaused();
            }},
        RunCommands{stopRunButton_, pauseRunButton_, resumeRunButton_, addAction_, removeAction_,
                    clearAction_, startAction_},
        this);
    // One Preview is shared by the main window's preview and by every editing dialog, which is why
    // the window's playback stops before a dialog opens.
    sharedPreview_ = std::make_unique<ui::Preview>(services_.PreviewDevices, services_.ExecutableFolder);
    preview_ = std::make_unique<MainPreview>(
        PreviewServices{settings_, services_.MessageBoxes, services_.Desktop, *sharedPreview_, *jobListView_,
                        [this] {
                            // The preview's request to add files goes the same way as the "Add"
                            // command.
                            ChooseFilesToAdd();
                        }},
        PreviewControls{previewPanel_, seekBar_, positionLabel_, lengthLabel_, playButton_, pauseButton_,
                        stopButton_, snapshotButton_, muteCheck_, volumeSlider_, logView_});
    // While nothing plays, the preview shows the row selected; a run has the preview to itself stopped.
    connect(jobListView_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Registered after run_ exists, so run_ here is never null.
        if (preview_ && !run_->Running())
            preview_->SelectionChanged();
    });
    adder_ = std::make_unique<FileAdder>(*jobListView_, settings_, formatFile_, services_.MessageBoxes);
    // Set again in FirstShow before the window is centred.
    setFixedSize(kWidth, kHeight);
}

MainWindow::~MainWindow()
{
    // Files still being read join no list: their reading stops first.
    adder_.reset();
    // The preview goes before the component is stopped, and the component is stopped before the
    // dialogs and the shared preview they use.
    preview_.reset();
    component_.Stop(true);
    // The dialogs go first: hiding one still delivers events to the window's filters.
    settingsDialog_.reset();
    preferences_.reset();
    fileInformation_.reset();
    trim_.reset();
    effects_.reset();
    crop_.reset();
    sharedPreview_.reset();
    run_.reset();
    // Unregisters the message boxes given at construction before the window's members are
    // destroyed.
    InstallExceptionHandler(nullptr);
}

void MainWindow::ApplyStoredSkin()
{
    const int stored =
        settings_.ReadInteger(settings::kSection, settings::kSkinIndex, settings::kSkinIndexDefault);
    // Any other value keeps the design skin.
    checkedSkin_ = IsSkinIndex(stored) ? stored : 0;
    appliedSkin_ = checkedSkin_;
    ApplySkin(checkedSkin_);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // showEvent comes again, for instance after ChooseSkin hides and shows the window; the flag
    // keeps this setup to the first time.
    if (!firstShown_) {
        firstShown_ = true;
        Guarded([this] { FirstShow(); });
    }
}

void MainWindow::FirstShow()
{
    setFixedSize(kWidth, kHeight);
    // Centred on the primary screen's free area; with no primary screen the position is left as it
    // is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    preview_->SetUp();

    const ProgramSettings stored = ReadProgramSettings(settings_);
    {
        // No change signal while the items are refilled and the stored index is restored.
        const QSignalBlocker blocker(formatCombo_);
        formatCombo_->clear();
        for (const std::string& item : FormatComboItems(BuiltEdition()))
            formatCombo_->addItem(QString::fromStdString(item));
        formatCombo_->setMaxVisibleItems(FormatComboDropDownCount(BuiltEdition()));
        // A stored index past the end leaves no selection: with 5 items, a stored 7 gives -1.
        formatCombo_->setCurrentIndex(stored.OutPutFormat < formatCombo_->count() ? stored.OutPutFormat : -1);
    }
    {
        const QSignalBlocker blocker(outputFolderEdit_);
        outputFolderEdit_->setText(QString::fromStdString(stored.OutPutDir));
    }
    profile_ = ReadCurrentProfile(settings_);
    RestoreJobs();

    // The title is set again because the version text is only known here.
    global_.SetVersionText(FileVersionText());
    setWindowTitle(QString::fromStdString(global_.ProductTitle() + global_.VersionText()));

    // BuildCatalog returns the current profile's name; ShowProfileName loads that profile when the
    // name is already shown.
    ShowProfileName(catalog_.BuildCatalog(settings_));
    formatBox_->List()->Refresh();
    // Queued: during the show event the window is not on the screen yet, and it must be there, and
    // responsive, while the check waits for the server and asks its question.
    QMetaObject::invokeMethod(
        this, [this] { RunUpdateCheck(); }, Qt::QueuedConnection);
    if (!skippedProfileFiles_.empty()) {
        // Told once, after the window is up; the catalog shows the profiles that could be read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::string text;
                for (const std::string& message : skippedProfileFiles_)
                    text += (text.empty() ? "" : "\n") + message;
                // Cleared once shown, so the message appears a single time.
                skippedProfileFiles_.clear();
                services_.MessageBoxes.Show(text);
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::StopPreview()
{
    preview_->Stop();
}

// An editing dialog closed and gave the preview back: the selected row is shown again.
void MainWindow::PreviewBack()
{
    // Only a stopped preview is restarted, and never during a run.
    if (preview_ && preview_->Stopped() && !run_->Running())
        preview_->ShowSelectedPaused();
}

// The notice files live beside the settings file. A count or version that is not a number is shown by
// the application-wide handler and the program runs on.
void MainWindow::RunUpdateCheck()
{
    // Reset so that closing skips its question only when this check's own callback asks for the
    // close.
    closingForUpgrade_ = false;
    const std::string settingsFile = global_.SettingsFile();
    const UpdateCheckSetup setup{
        settings_.ReadString(settings::kSection, settings::kNoticeUrl, settings::NoticeUrlDefault()),
        settings_.ReadString(settings::kSection, settings::kDownloadUrl, global_.Addresses().Installer),
        settingsFile.substr(0, settingsFile.rfind('/') + 1),
        global_.ProductTitle(),
        FileVersionText(),
        global_.Addresses().WebSite,
        {}};
    UpdateCheckServices services{services_.MessageBoxes, services_.Desktop, [this] {
                                     // Set before close() so closeEvent does not ask whether to
                                     // exit.
                                     closingForUpgrade_ = true;
                                     close();
                                 }};
    Guarded([&] { updateCheck_.Run(setup, services, notices_); });
}

// Conversion work (and, with it, every event handler) stops before the window goes.
void MainWindow::ShutDownWork()
{
    // The adder goes before the component stops, so no file being read joins the list afterwards.
    adder_.reset();
    component_.Stop(true);
    preview_->Close();
}

void MainWindow::ShowProfileName(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    if (profileNameEdit_->text() == text) {
        // The same name may stand for another code: the combos follow the current profile anyway.
        LoadProfile();
        return;
    }
    profileNameEdit_->setText(text);
}

void MainWindow::LoadProfile()
{
    editor_.SetFormatCode(profile_.CurrentFormatCode);
    parameters_->Load();
    // The destination names carry the stored profile's extension, so they are worked out again
    // whenever a profile is loaded.
    RefreshDestinations();
}

void MainWindow::RefreshDestinations()
{
    // A run reads the records it was started with.
    if (run_ && !run_->Running())
        ShowDestinations(*jobListView_, settings_, formatFile_);
}

void MainWindow::ChooseProfile(const CurrentProfile& profile)
{
    profile_ = profile;
    ShowProfileName(profile.CurrentFormatName);
}

void MainWindow::ChooseSkin(int index)
{
    if (!IsSkinIndex(index))
        return;
    // Choosing the current skin only puts the menu checks back in step.
    if (index == checkedSkin_) {
        SyncSkinChecks();
        return;
    }
    // Hidden while the skin changes and shown again before the index is stored; showing again does
    // not repeat FirstShow.
    hide();
    ApplySkin(index);
    checkedSkin_ = index;
    appliedSkin_ = index;
    SyncSkinChecks();
    show();
    settings_.WriteInteger(settings::kSection, settings::kSkinIndex, index);
}

FolderPicker& MainWindow::Folders()
{
    // Built on first use and then shared by the output-folder button and the preferences dialog.
    if (!folderPicker_)
        folderPicker_ = std::make_unique<FolderPicker>(services_.MessageBoxes, services_.IsOnDisc, this);
    return *folderPicker_;
}

AboutWindow& MainWindow::About()
{
    if (!about_)
        about_ = std::make_unique<AboutWindow>(global_, services_.Desktop, this);
    return *about_;
}

void MainWindow::BrowseOutputFolder()
{
    const std::string folder = Folders().ChooseFolder(outputFolderEdit_->text().toStdString());
    // An empty answer means the dialog was cancelled; an unchanged folder writes nothing.
    if (folder.empty() || QString::fromStdString(folder) == outputFolderEdit_->text())
        return;
    settings_.WriteString(settings::kSection, settings::kOutputDir, folder);
    outputFolderEdit_->setText(QString::fromStdString(folder));
}

void MainWindow::OpenOutputFolder()
{
    const std::string folder =
        settings_.ReadString(settings::kSection, settings::kOutputDir, settings::DefaultOutputFolder());
    // Opens the stored folder rather than the edit's text, and only when the edit holds more than
    // two characters.
    if (outputFolderEdit_->text().size() > 2)
        services_.Desktop.OpenFolder(folder);
}

SettingsDialog& MainWindow::OutputSettings()
{
    if (!settingsDialog_) {
        settingsDialog_ = std::make_unique<SettingsDialog>(settings_, formatFile_, BuiltEdition(),
                                                           services_.MessageBoxes, this);
        settingsDialog_->onCommitted = [this] {
            // After the dialog commits, the format combo, profile and catalog are shown afresh.
            ShowCommittedSettings();
        };
    }
    return *settingsDialog_;
}

PreferenceDialog& MainWindow::Preferences()
{
    if (!preferences_) {
        preferences_ = std::make_unique<PreferenceDialog>(
            settings_, services_.MessageBoxes, services_.Desktop,
            [this](const std::string& current) { return Folders().ChooseFolder(current); }, this);
    }
    return *preferences_;
}

FileInfoWindow& MainWindow::FileInformation()
{
    if (!fileInformation_)
        fileInformation_ = std::make_unique<FileInfoWindow>(this);
    return *fileInformation_;
}

TrimDialog& MainWindow::Trim()
{
    if (!trim_) {
        // Built once and reused, so its two connections are made only once.
        trim_ = std::make_unique<TrimDialog>(*sharedPreview_, this);
        connect(trim_.get(), &QDialog::accepted, this, [this] { SaveJobs(); });
        connect(trim_.get(), &QDialog::finished, this, [this] { PreviewBack(); });
    }
    return *trim_;
}

// The editing dialogs show the window's preview in turn: the main window's playback stops first.
void MainWindow::ShowTrim()
{
    if (!HasSelectedJob())
        return;
    StopPreview();
    Trim().OpenFor(*jobListView_);
}

void MainWindow::ShowEffects()
{
    if (!HasSelectedJob())
        return;
    StopPreview();
    // The old dialog is destroyed and a new one is built each time, so connections do not pile up
    // and the subtitle style is read anew.
    effects_.reset();
    effects_ = std::make_unique<EffectDialog>(
        EffectDialogServices{*sharedPreview_, nullptr, nullptr, ReadSubtitleStyle(settings_)}, this);
    connect(effects_.get(), &QDialog::accepted, this, [this] { SaveJobs(); });
    connect(effects_.get(), &QDialog::finished, this, [this] { PreviewBack(); });
    effects_->OpenFor(*jobListView_);
}

void MainWindow::ShowCrop()
{
    if (!HasSelectedJob())
        return;
    JobRecord* job = SelectedJob(*jobListView_);
    // HasSelectedJob does not ensure SelectedJob finds a record, so null is checked again.
    if (!job)
        return;
    StopPreview();
    crop_.reset();
    crop_ = std::make_unique<CropDialog>(*sharedPreview_, this);
    connect(crop_.get(), &QDialog::accepted, this, [this] { SaveJobs(); });
    connect(crop_.get(), &QDialog::finished, this, [this] { PreviewBack(); });
    crop_->Open(*job);
}

void MainWindow::ShowSubtitles()
{
    if (!HasSelectedJob())
        return;
    // The current item may not be a JobRow; the cast yields null then and nothing opens.
    auto* row = dynamic_cast<JobRow*>(jobListView_->currentItem());
    if (!row)
        return;
    StopPreview();
    subtitles_.reset();
    SubtitleContext context;
    context.Style = ReadSubtitleStyle(settings_);
    // Keeping subtitle streams is offered only when the profile of the stored format code allows
    // it.
    context.KeepPossible =
        KeepsSubtitleStreams(ReadJobProfile(settings_, formatFile_, StoredFormatCode(settings_)));
    context.ChooseFile = [this](const std::string& current) {
        return ChooseSubtitleFile(current);
    };
    subtitles_ = std::make_unique<SubtitleDialog>(*sharedPreview_, std::move(context), this);
    connect(subtitles_.get(), &QDialog::accepted, this, [this, row] {
        // The row's subtitle column is redrawn from the edited record before the list is saved.
        row->ShowSubtitles();
        SaveJobs();
    });
    connect(subtitles_.get(), &QDialog::finished, this, [this] { PreviewBack(); });
    subtitles_->Open(row->Record());
}

std::string MainWindow::ChooseSubtitleFile(const std::string& current)
{
    // A chooser passed in replaces the file dialog; the dialog otherwise opens in the current
    // subtitle file's folder.
    if (services_.ChooseSubtitleFile)
        return services_.ChooseSubtitleFile(current);
    const QString folder = QFileInfo(QString::fromStdString(current)).absolutePath();
    return QFileDialog::getOpenFileName(this, "Subtitle File", folder,
                                        "Subtitle files (*.srt *.ass *.ssa *.vtt);;All files (*)")
        .toStdString();
}

// The output settings dialog shows the catalog as the list left it.
void MainWindow::ShowSettingsDialog()
{
    // Saved first so the dialog reads the catalog state the list now shows.
    catalog_.SaveCatalogState(settings_);
    OutputSettings().ShowModal();
}

void MainWindow::ShowCommittedSettings()
{
    {
        // The dialog's hidden output-format combo never has a selection; the main window's takes it.
        const QSignalBlocker blocker(formatCombo_);
        formatCombo_->setCurrentIndex(-1);
    }
    // The committed settings may name another profile: it is read again and the catalog rebuilt
    // around it.
    profile_ = ReadCurrentProfile(settings_);
    ShowProfileName(catalog_.BuildCatalog(settings_));
    formatBox_->List()->Refresh();
}

void MainWindow::ShowPreferences()
{
    Preferences().ShowModal();
}

void MainWindow::ShowFileInformation()
{
    // Nothing is shown without a usable selection, or when the conversion libraries fail to load;
    // that failure goes to the log.
    if (!HasSelectedJob() || !LoadConversionLibraries())
        return;
    if (const JobRecord* job = SelectedJob(*jobListView_))
        FileInformation().ShowFor(job->SourceFile);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close asked for by the update check skips the question.
    if (!closingForUpgrade_) {
        const PromptAnswer answer = services_.MessageBoxes.Ask(
            Prompt{"Do you really want to exit?", "Warning", PromptIcon::Question, PromptButtons::YesNo, {}});
        if (answer != PromptAnswer::Yes) {
            event->ignore();
            return;
        }
    }
    Guarded([this] {
        catalog_.SaveCatalogState(settings_);
        ShutDownWork();
    });
    // The close goes ahead after the catalog is saved and the work shut down.
    event->accept();
}

void MainWindow::StartRun()
{
    // Committed even when the start is refused below.
    parameters_->CommitFrameSize();
    if (run_->Running() || !LoadConversionLibraries())
        return;
    StopPreview();
    run_->Start();
}

bool MainWindow::LoadConversionLibraries()
{
    // Tried before each add, start and file-information view; on failure the library's error text
    // goes to the log and the caller stops.
    if (component_.LoadLibraries(services_.ExecutableFolder + "LibAV"))
        return true;
    logView_->appendPlainText(QString::fromStdString(component_.LastError()));
    return false;
}

void MainWindow::SaveJobs()
{
    // Until RestoreJobs has run, a save would write an empty list over the stored one, so nothing
    // is saved.
    if (jobsRestored_)
        (void)SaveJobList(JobListPath(global_.SettingsFile()), ListedJobs(*jobListView_));
}

void MainWindow::RestoreJobs()
{
    const std::string listFile = JobListPath(global_.SettingsFile());
    // A program killed while it wrote one of these files leaves its temporary file behind.
    RemoveLeftoverTemporaries(global_.SettingsFile());
    // Leftovers are removed before the list file is read.
    RemoveLeftoverTemporaries(listFile);
    LoadedJobList loaded = LoadJobList(listFile);
    SettleRestoredJobs(loaded.Jobs);
    {
        // Signals are blocked while the rows go in, so selection changes do not reach the preview
        // one by one.
        const QSignalBlocker quiet(jobListView_);
        AddSavedJobs(*jobListView_, std::move(loaded.Jobs));
        if (jobListView_->topLevelItemCount() > 0)
            jobListView_->setCurrentItem(jobListView_->topLevelItem(0));
    }
    // Set before the refresh and the save, so the restored list is named and written straight
    // back.
    jobsRestored_ = true;
    RefreshDestinations();
    SaveJobs();
    // A list that could not be read is reported once the window is on the screen.
    if (!loaded.SetAsidePath.empty()) {
        const std::string text = "The job list of the last session could not be read. It was kept as\n" +
                                 loaded.SetAsidePath + "\nand the list starts empty.";
        // Once the window is on the screen.
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                services_.MessageBoxes.Ask(
                    Prompt{text, "Warning", PromptIcon::Exclamation, PromptButtons::Ok, {}});
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::ConvertSelectedAgain()
{
    auto* row = dynamic_cast<JobRow*>(jobListView_->currentItem());
    // Only rows that were converted can be queued again.
    if (!HasSelectedJob() || !row || row->Status() != JobStatus::Done)
        return;
    row->ShowStatus(JobStatus::NotConverted);
    // Its old output stays; the next run writes a new one beside it.
    RefreshDestinations();
    SaveJobs();
}

void MainWindow::ChooseFilesToAdd()
{
    if (Adding() || !LoadConversionLibraries())
        return;
    const QStringList paths =
        services_.ChooseFiles ? services_.ChooseFiles()
                              : QFileDialog::getOpenFileNames(this, QString(), QString(), JobFileFilter());
    // A cancelled dialog is reported to the preview.
    if (paths.isEmpty())
        preview_->AddCancelled();
    else
        AddFiles(paths);
}

void MainWindow::AddFiles(const QStringList& paths, std::function<void(int added)> added)
{
    // A run reads the jobs, and files being added join the list in the order given: nothing else
    // joins it meanwhile.
    const bool started = adder_ && !run_->Running() && !Adding() && LoadConversionLibraries() &&
                         adder_->Start(paths, [this, added](int count) {
                             // Turns back on the two commands switched off below, then names,
                             // saves and shows the new rows.
                             for (QAction* command : {addAction_, startAction_})
                                 command->setEnabled(true);
                             RefreshDestinations();
                             SaveJobs();
                             preview_->FilesAdded();
                             if (added)
                                 added(count);
                         });
    if (!started) {
        if (added)
            added(0);
        return;
    }
    // Off while files are being read, so no second add or run starts meanwhile.
    for (QAction* command : {addAction_, startAction_})
        command->setEnabled(false);
}

bool MainWindow::Adding() const
{
    return adder_ && adder_->Busy();
}

void MainWindow::OpenFiles(const QStringList& paths)
{
    // They follow the jobs restored from the last session; the first of them is the one shown.
    const int listed = jobListView_->topLevelItemCount();
    AddFiles(paths, [this, listed](int added) {
        if (added == 0)
            return;
        // When the list was empty, AppendJob has already selected the first new row.
        if (listed > 0 && listed < jobListView_->topLevelItemCount())
            jobListView_->setCurrentItem(jobListView_->topLevelItem(listed));
        if (preview_->Stopped())
            preview_->ShowSelectedPaused();
    });
}

// Files dropped from the file manager join the list like files chosen with "Add".
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a run reads the jobs, nothing joins the list.
    const bool dropTarget = jobListView_ && (watched == jobListView_->viewport() || watched == previewPanel_);
    if (dropTarget && run_ && !run_->Running() && !Adding()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags that carry URLs are accepted; URLs that are not local files are dropped
            // silently below.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls()) {
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            drop->acceptProposedAction();
            // AddFiles checks the run and the adder again before anything is added.
            Guarded([&] { AddFiles(paths); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::HasSelectedJob() const
{
    // The commands on the selected job change its record, which a run is reading.
    return !run_->Running() && jobListView_->topLevelItemCount() > 0 && jobListView_->currentItem() &&
           jobListView_->currentItem()->isSelected();
}

// 0 uncheck, 1 check, 2 reverse every row.
void MainWindow::SetAllChecks(int mode)
{
    {
        // The output names are worked out once for the whole change.
        const QSignalBlocker blocker(jobListView_);
        for (int row = 0; row < jobListView_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = jobListView_->topLevelItem(row);
            // Mode 2 flips each row; modes 0 and 1 set every row to unchecked or checked.
            const bool checked = mode == 2 ? item->checkState(ui::kSourceColumn) != Qt::Checked : mode == 1;
            item->setCheckState(ui::kSourceColumn, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    RefreshDestinations();
    SaveJobs();
}

void MainWindow::SetSelectedCheck(bool checked)
{
    // Changes the check of the current row only, and only when a job is selected and no run is
    // going.
    if (HasSelectedJob())
        jobListView_->currentItem()->setCheckState(ui::kSourceColumn, checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace varno::ui
