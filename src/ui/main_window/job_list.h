// The job list `lvFiles`: one row per source file, each owning its job record; adding rows (named by the
// output-name rule), removing and clearing them.
#pragma once

#include "convert/convert_component.h"
#include "devices/prompter.h"
#include "jobs/job_list_file.h"
#include "jobs/job_record.h"
#include "jobs/job_status.h"
#include "profiles/ini_file.h"
#include "ui/main_window/job_columns.h"

#include <QStringList>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

class QTreeWidget;

namespace varno::ui {

// A row of the list with the record it owns and how far the job got.
class JobRow : public QTreeWidgetItem
{
public:
    explicit JobRow(std::unique_ptr<JobRecord> record) : record_(std::move(record)) {}
    JobRecord& Record() { return *record_; }
    const JobRecord& Record() const { return *record_; }
    JobStatus Status() const { return status_; }
    const std::string& StatusMessage() const { return statusMessage_; }
    // The status in the progress column; a failed job's message is the row's tooltip, below the full
    // path of the source on the source column.
    void ShowStatus(JobStatus status, const std::string& message = {});
    // The source's length and what the trim leaves of it, as h:mm:ss.
    void ShowLengths();
    // The job's subtitles in their column: the file's name or "Stream 2", "(kept)" when kept as a
    // stream; empty for none.
    void ShowSubtitles();

private:
    std::unique_ptr<JobRecord> record_;
    JobStatus status_ = JobStatus::NotConverted;
    std::string statusMessage_;
};

// The filter of the file-open dialog, entries separated by ";;".
QString JobFileFilter();

// Whether a row lists exactly `path` (letter case counts).
bool Listed(const QTreeWidget& list, const QString& path);

// Appends a checked row for the source `path`, the file at `position` of those added together, of
// `duration` µs (0 unknown), named `destination`, with the profile's zoom mode and `subtitles`; the first
// row is selected.
void AppendJob(QTreeWidget& list, const QString& path, int position, std::int64_t duration,
               const std::string& destination, const std::string& zoom, const SubtitleChoice& subtitles = {});

// Names every row's output as a run started now would write it, into the record and the "Destination
// File" column: the stored output folder, the stored profile's extension, and names unique in the list.
// A run names its checked jobs in list order, each name unique among those before it; the unchecked
// rows follow with names of their own.
void ShowDestinations(QTreeWidget& list, const IniFile& settings, const IniFile& formatFile);

// Removes the selected row and selects the row now at its place (or the new last one).
void RemoveSelectedJob(QTreeWidget& list);
// Removes every row.
void ClearJobs(QTreeWidget& list, ConvertComponent& component);

// Every row as the job list file stores it, and rows made from stored jobs, added after the listed ones.
std::vector<SavedJob> ListedJobs(const QTreeWidget& list);
void AddSavedJobs(QTreeWidget& list, std::vector<SavedJob> jobs);

// The row at `position`, or nullptr.
JobRow* JobRowAt(const QTreeWidget& list, int position);

// The job of the selected row, or nullptr.
JobRecord* SelectedJob(QTreeWidget& list);

// The row an editing dialog opens on: the focused row when it is selected. With no focused row, the
// first row (when there is one) is selected and given the focus first.
JobRow* FocusedJob(QTreeWidget& list);

} // namespace varno::ui
