#include "ui/main_window/run_control.h"

#include "convert/worker_process.h"
#include "jobs/job_profile.h"
#include "jobs/run_events.h"
#include "ui/dialogs/progress_window.h"
#include "ui/main_window/job_list.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QTreeWidget>
#include <algorithm>

namespace varno::ui {

std::string RunCompleteText(std::size_t converted)
{
    return converted == 1 ? "1 file converted without errors."
                          : std::to_string(converted) + " files converted without errors.";
}

RunControl::RunControl(RunControlServices services, RunCommands commands, QWidget* window)
    : QObject(window), services_(std::move(services)), commands_(commands), window_(window)
{
}

RunControl::~RunControl()
{
    // A waiting stop delivers the run's last events: the handlers go only after them.
    services_.Component.Stop(true);
    log_.Close();
    try {
        services_.Component.ClearTasks();
    } catch (const std::exception&) {
        // Only a running conversion refuses, and a waiting stop has ended it.
    }
    services_.Component.OnProgress = nullptr;
    services_.Component.OnTerminate = nullptr;
    services_.Component.OnPreviewBitmap = nullptr;
    services_.Component.OnCustomHook = nullptr;
}

ProgressWindow& RunControl::Window()
{
    if (!progress_) {
        progress_ = std::make_unique<ProgressWindow>(
            ProgressWindowServices{services_.Component, services_.Settings, services_.MessageBoxes,
                                   services_.Desktop, [this] { return &latestFrame_; },
                                   [this]() -> const std::vector<Notice>& { return services_.Notices; },
                                   services_.ProductTitle, services_.LatestVersion},
            window_);
        progress_->confirmClose = [this] {
            return ConfirmStop();
        };
        progress_->onPauseChanged = [this](bool paused) {
            paused_ = paused;
            if (commands_.Pause)
                commands_.Pause->setEnabled(!paused);
            if (commands_.Resume)
                commands_.Resume->setEnabled(paused);
        };
    }
    return *progress_;
}

bool RunControl::Start()
{
    ConvertComponent& component = services_.Component;
    ApplyStoredPriority(component, services_.Settings);
    std::vector<varno::JobRow> rows;
    // A converted job runs again only when the user asked for it (its status is no longer Done).
    int checkedDone = 0;
    for (int row = 0; row < services_.Jobs.topLevelItemCount(); ++row) {
        ui::JobRow* jobRow = JobRowAt(services_.Jobs, row);
        const bool checked = jobRow && jobRow->checkState(kSourceColumn) == Qt::Checked;
        const bool done = jobRow && jobRow->Status() == JobStatus::Done;
        checkedDone += checked && done ? 1 : 0;
        rows.push_back({checked && !done, jobRow ? &jobRow->Record() : nullptr});
    }
    if (checkedDone > 0 &&
        std::none_of(rows.begin(), rows.end(), [](const varno::JobRow& row) { return row.Checked; })) {
        services_.MessageBoxes.Show(kAllCheckedDoneMessage, "Warning");
        return false;
    }
    RunOptions options;
    options.Profile =
        ReadJobProfile(services_.Settings, services_.FormatFile, StoredFormatCode(services_.Settings));
    // A run that has jobs has a log, from the setting up of its first job on.
    if (std::any_of(rows.begin(), rows.end(), [](const varno::JobRow& row) { return row.Checked; }))
        (void)log_.Open(services_.Settings.Path());
    plan_ = AddRunTasks(component, rows, options, services_.Settings, services_.MessageBoxes);
    // The list names the files this run writes.
    for (std::size_t task = 0; task < plan_.TaskRows.size(); ++task) {
        if (QTreeWidgetItem* row = services_.Jobs.topLevelItem(plan_.TaskRows[task]))
            row->setText(kDestinationColumn,
                         QFileInfo(QString::fromStdString(plan_.OutputFiles[task])).fileName());
    }
    failures_.clear();
    if (services_.ShowMessage)
        services_.ShowMessage({});
    for (const JobFailure& failure : plan_.Failures)
        JobFailed(failure.Row, failure.Message);
    // Saved before the first byte is written: a program that dies now finds these outputs incomplete.
    for (const int row : plan_.TaskRows)
        SetRowStatus(row, JobStatus::Converting);
    ListChanged();
    if (plan_.TaskRows.empty()) {
        log_.Close();
        ReportFailures();
        return false;
    }

    latestFrame_.SetSize(0, 0);
    component.OnProgress = [this](ConvertComponent&, ProgressInfo* info) {
        Progress(*info);
    };
    component.OnTerminate = [this](ConvertComponent&, const TerminateInfo& info) {
        TaskEnded(info);
    };
    component.SetPreviewBitmap(true);
    component.OnPreviewBitmap = [this](ConvertComponent&, const PreviewInfo& info) {
        latestFrame_.CopyFrom(*info.Bitmap);
    };
    // Each job converts in a worker process, which draws the job's edits itself: a conversion that
    // crashes fails its job and leaves the window and its list standing.
    component.WorkerProgram = WorkerProgramBeside();
    component.KeepSpareWorker = true;
    tasksEnded_ = 0;
    tasksStarted_.assign(plan_.TaskRows.size(), false);
    shownTask_ = kNoTaskShown;
    running_ = true;
    EnableListCommands(false);
    if (commands_.Stop)
        commands_.Stop->setEnabled(true);
    component.StartTask(StoredParallelTasks(services_.Settings));
    Window().ShowForRun();
    return true;
}

// The job-list row of a task of this run, -1 for none.
int RunControl::RowOfTask(int task) const
{
    if (task < 0 || task >= static_cast<int>(plan_.TaskRows.size()))
        return -1;
    return plan_.TaskRows[static_cast<std::size_t>(task)];
}

const JobRecord* RunControl::RecordOfRow(int row) const
{
    auto* jobRow = dynamic_cast<ui::JobRow*>(services_.Jobs.topLevelItem(row));
    return jobRow ? &jobRow->Record() : nullptr;
}

// A failed job's row tells why when the pointer rests on it; the summary lists it at the end of the run.
void RunControl::JobFailed(int row, const std::string& message)
{
    const JobRecord* record = RecordOfRow(row);
    if (!record)
        return;
    const std::string failure = FailureText(record->SourceFile, message);
    failures_.push_back(failure);
    SetRowStatus(row, JobStatus::Failed, failure);
}

void RunControl::SetRowStatus(int row, JobStatus status, const std::string& message)
{
    if (JobRow* jobRow = JobRowAt(services_.Jobs, row))
        jobRow->ShowStatus(status, message);
}

void RunControl::ListChanged()
{
    if (services_.ListChanged)
        services_.ListChanged();
}

// Cancel ends the run only when the user confirms; the window's own close at the end of a run asks
// nothing.
bool RunControl::ConfirmStop()
{
    if (!running_)
        return true;
    return services_.MessageBoxes.Ask(
               Prompt{kStopRunQuestion, "Warning", PromptIcon::Question, PromptButtons::YesNo, {}}) ==
           PromptAnswer::Yes;
}

// Said only when every job of the run converted: a run with failures has its own message, and a
// stopped one ended as the user wanted.
void RunControl::AnnounceCompleteRun()
{
    const std::size_t tasks = plan_.TaskRows.size();
    if (!failures_.empty() || tasks == 0)
        return;
    for (const int row : plan_.TaskRows) {
        const JobRow* jobRow = JobRowAt(services_.Jobs, row);
        if (!jobRow || jobRow->Status() != JobStatus::Done)
            return;
    }
    const std::string text = RunCompleteText(tasks);
    if (services_.ShowMessage)
        services_.ShowMessage(text);
    services_.Desktop.Notify(services_.ProductTitle, text);
}

// Stopped jobs are the user's own doing; only jobs that failed are listed, once, when the run is over,
// with the log that tells more and a button that opens it.
void RunControl::ReportFailures()
{
    if (failures_.empty())
        return;
    std::string text = kNotConvertedMessage;
    for (const std::string& failure : failures_)
        text += "\n" + failure;
    failures_.clear();
    Prompt prompt{text, "Warning", PromptIcon::Exclamation, PromptButtons::Ok, {}};
    const std::string log = log_.Path();
    if (!log.empty()) {
        prompt.Text += std::string("\n\n") + kRunLogMessage + "\n" + log;
        prompt.Buttons = PromptButtons::OkAndAction;
        prompt.Action = kOpenLogButton;
    }
    if (services_.MessageBoxes.Ask(prompt) == PromptAnswer::Action)
        services_.Desktop.OpenFile(log);
}

void RunControl::EnableListCommands(bool enabled)
{
    for (QAction* command : {commands_.Add, commands_.Remove, commands_.Clear, commands_.Start}) {
        if (command)
            command->setEnabled(enabled);
    }
}

void RunControl::Stop()
{
    EnableListCommands(false);
    for (QAbstractButton* button : {commands_.Stop, commands_.Pause, commands_.Resume}) {
        if (button)
            button->setEnabled(false);
    }
    if (commands_.Add)
        commands_.Add->setEnabled(true);
    services_.Component.Stop(true);
}

void RunControl::Pause()
{
    services_.Component.Pause();
    ShowPaused(true);
}

void RunControl::Resume()
{
    services_.Component.Resume();
    ShowPaused(false);
}

// The progress window mirrors the state back onto the main window's buttons.
void RunControl::ShowPaused(bool paused)
{
    Window().ShowPaused(paused);
}

void RunControl::Progress(const ProgressInfo& info)
{
    QTreeWidgetItem* row = services_.Jobs.topLevelItem(RowOfTask(info.TaskIndex));
    if (RowOfTask(info.TaskIndex) >= 0)
        tasksStarted_[static_cast<std::size_t>(info.TaskIndex)] = true;
    if (const std::optional<int> percent = ProgressPercent(info); percent && row)
        row->setText(kProgressColumn, QString::number(*percent) + "%");
    // The window shows one job at a time: the one it follows until that one ends.
    if (shownTask_ == kNoTaskShown)
        shownTask_ = info.TaskIndex;
    if (row && info.TaskIndex == shownTask_)
        Window().ShowProgress(info, row->text(kSourceColumn).toStdString());
}

void RunControl::TaskEnded(const TerminateInfo& info)
{
    if (info.TaskIndex != kAllTasksDone)
        ++tasksEnded_;
    // The window's bar ends at 100 % for the job it follows, or for any when it follows none.
    const bool shown = shownTask_ == kNoTaskShown || info.TaskIndex == shownTask_;
    if (info.TaskIndex == shownTask_)
        shownTask_ = kNoTaskShown;
    const TaskEnd end = ClassifyTaskEnd(info, plan_.TaskRows.size(), tasksEnded_);
    if (end == TaskEnd::RunOver) {
        running_ = false;
        EnableListCommands(true);
        for (QAbstractButton* button : {commands_.Stop, commands_.Pause, commands_.Resume}) {
            if (button)
                button->setEnabled(false);
        }
        Window().close();
        services_.Component.ClearTasks();
        log_.Close();
        // Jobs a stop kept from starting wait for the next run.
        for (const int row : plan_.TaskRows) {
            const JobRow* jobRow = JobRowAt(services_.Jobs, row);
            if (jobRow && jobRow->Status() == JobStatus::Converting)
                SetRowStatus(row, JobStatus::NotConverted);
        }
        ListChanged();
        if (services_.RunOver)
            services_.RunOver();
        AnnounceCompleteRun();
        ReportFailures();
        return;
    }
    if (end == TaskEnd::JobNotFinished) {
        const bool started =
            RowOfTask(info.TaskIndex) >= 0 && tasksStarted_[static_cast<std::size_t>(info.TaskIndex)];
        if (info.Exception)
            JobFailed(RowOfTask(info.TaskIndex), info.ExceptionMsg);
        else
            SetRowStatus(RowOfTask(info.TaskIndex), started ? JobStatus::Stopped : JobStatus::NotConverted);
        ListChanged();
    }
    if (end == TaskEnd::JobFinished || end == TaskEnd::LastJobFinished) {
        SetRowStatus(RowOfTask(info.TaskIndex), JobStatus::Done);
        ListChanged();
        if (shown)
            Window().JobEnded();
    }
    if (end == TaskEnd::LastJobFinished) {
        const AfterRunChoices choices{Window().OpenFolderAfterRun(), Window().ShutDownAfterRun()};
        const std::string folder =
            plan_.OutputFiles.empty()
                ? std::string()
                : plan_.OutputFiles.back().substr(0, plan_.OutputFiles.back().rfind('/') + 1);
        RunAfterRunActions(
            choices, [this, folder] { services_.Desktop.OpenFolder(folder); }, services_.Shutdown);
    }
}

} // namespace varno::ui
