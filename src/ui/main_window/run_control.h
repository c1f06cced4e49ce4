// Running the checked jobs of the main window: tasks from the job list, the progress window fed from
// the conversion component's events, the rows' progress, and the after-run actions.
#pragma once

#include "convert/convert_component.h"
#include "devices/desktop_launcher.h"
#include "devices/prompter.h"
#include "jobs/after_run.h"
#include "jobs/job_status.h"
#include "jobs/run_log.h"
#include "jobs/run_setup.h"
#include "media/bitmap.h"
#include "profiles/ini_file.h"
#include "ui/dialogs/progress_window.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QString;
class QAction;
class QTreeWidget;

namespace varno::ui {

struct RunControlServices
{
    ConvertComponent& Component;
    QTreeWidget& Jobs;
    const IniFile& Settings;
    const IniFile& FormatFile;
    Prompter& MessageBoxes;
    DesktopLauncher& Desktop;
    ShutdownAction& Shutdown;
    std::string ProductTitle;
    // The notices the progress window rotates through and the latest version the update check found;
    // both kept by the main window.
    const std::vector<Notice>& Notices;
    std::function<std::string()> LatestVersion;
    // The list's rows changed status (to be saved), and a short message for the main window's status
    // area; either may be empty.
    std::function<void()> ListChanged = nullptr;
    std::function<void(const std::string&)> ShowMessage = nullptr;
    // The run is over and its window closed (before its closing messages).
    std::function<void()> RunOver = nullptr;
};

// The message that lists the jobs of a run that were not converted (one line each follows it).
inline constexpr const char* kNotConvertedMessage = "These files could not be converted:";
// After the list: where the run's log is (its path follows), and the button that opens it.
inline constexpr const char* kRunLogMessage = "The details are in the run's log:";
inline constexpr const char* kOpenLogButton = "Open Log";
// Start with every checked job converted already.
inline constexpr const char* kAllCheckedDoneMessage =
    "Every checked file is converted. To convert one again, choose \"Convert Again\" from its pop-up menu.";
// The question the progress window's Cancel asks while the run converts.
inline constexpr const char* kStopRunQuestion =
    "Stop converting? The file being written is kept up to where it got.";

// What a run whose every job converted says in the status area and the desktop notification.
std::string RunCompleteText(std::size_t converted);

// The main window's commands a run switches on and off: the normally hidden run buttons and the
// list commands.
struct RunCommands
{
    QAbstractButton* Stop = nullptr;
    QAbstractButton* Pause = nullptr;
    QAbstractButton* Resume = nullptr;
    QAction* Add = nullptr;
    QAction* Remove = nullptr;
    QAction* Clear = nullptr;
    QAction* Start = nullptr;
};

class RunControl : public QObject
{
public:
    RunControl(RunControlServices services, RunCommands commands, QWidget* window);
    ~RunControl() override;

    // Starts the checked jobs, with a log of the run beside the settings file; false when none could
    // start (the reason was shown or logged).
    bool Start();
    bool Running() const { return running_; }
    // The run buttons: Stop waits until the worker has ended; Pause and Resume keep the main window's
    // buttons and the progress window's equal.
    void Stop();
    void Pause();
    void Resume();
    ProgressWindow& Window();
    // The picture the progress window shows: the latest the component delivered.
    const Bitmap& LatestFrame() const { return latestFrame_; }

private:
    void Progress(const ProgressInfo& info);
    void TaskEnded(const TerminateInfo& info);
    void ShowPaused(bool paused);
    int RowOfTask(int task) const;
    const JobRecord* RecordOfRow(int row) const;
    void JobFailed(int row, const std::string& message);
    bool ConfirmStop();
    void SetRowStatus(int row, JobStatus status, const std::string& message = {});
    void ListChanged();
    void AnnounceCompleteRun();
    void ReportFailures();
    void EnableListCommands(bool enabled);

    RunControlServices services_;
    RunCommands commands_;
    QWidget* window_;
    std::unique_ptr<ProgressWindow> progress_;
    RunPlan plan_;
    RunLog log_;
    Bitmap latestFrame_;
    // Jobs of this run that could not start or failed, as the user reads them.
    std::vector<std::string> failures_;
    // Tasks of this run that have reported progress: a stop ends the others before they began.
    std::vector<bool> tasksStarted_;
    // Tasks of this run that have ended.
    std::size_t tasksEnded_ = 0;
    // The task the progress window follows while several convert at once; kNoTaskShown until one reports.
    static constexpr int kNoTaskShown = -1;
    int shownTask_ = kNoTaskShown;
    bool paused_ = false;
    bool running_ = false;
};

} // namespace varno::ui
