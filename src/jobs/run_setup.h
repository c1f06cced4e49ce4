// Starting a run without its windows: every checked job of the list becomes one task of the conversion
// component, in list order, with the options the builder makes from the run's profile and the job's record.
// The main window and the command-line converter both start their runs here.
#pragma once

#include "convert/convert_component.h"
#include "devices/prompter.h"
#include "jobs/job_profile.h"
#include "jobs/job_record.h"
#include "jobs/job_task_options.h"
#include "profiles/ini_file.h"

#include <optional>
#include <string>
#include <vector>

namespace varno {

// One row of the job list: whether it takes part in the run, and its record.
struct JobRow
{
    bool Checked = false;
    JobRecord* Record = nullptr;
};

struct JobFailure
{
    int Row = 0;
    std::string Message; // the engine's or the probe's reason
};

// The tasks of one run, by task index.
struct RunPlan
{
    std::vector<int> TaskRows;                 // the job-list row of each task
    std::vector<std::string> OutputFiles;      // the output path of each task
    std::vector<const JobRecord*> TaskRecords; // the record of each task, read by its per-frame hook
    std::vector<JobFailure> Failures;          // checked jobs that could not become a task, in list order
    bool NothingChecked = false;
};

struct RunOptions
{
    JobProfile Profile;
    // One run's output folder, ending in "/"; without it the stored "OutPutDir" is used.
    std::optional<std::string> OutputFolder;
};

inline constexpr const char* kNothingCheckedMessage = "Please select a file by clicking the check box!";

// Sets the worker thread priority stored as "priority": 0 idle, 1 normal, 2 lower, 3 lowest (absent: 1);
// another value leaves it as it is.
void ApplyStoredPriority(ConvertComponent& component, const IniFile& settings);

// How many tasks of a run convert at once for a job count the user gave: 0 means one per processor core.
int ParallelTasks(int jobs);
// The same for the count stored as "parallelJobs" (absent, unreadable or negative: 1).
int StoredParallelTasks(const IniFile& settings);

// The task options of one job of a run whose source `probe` has loaded and whose record already holds its
// output path; the record takes the run's zoom mode.
JobTaskOptions JobOptionsForRun(JobRecord& record, const JobProfile& profile, MediaProbe& probe,
                                Prompter& prompter, const SubtitleStyle& subtitleStyle = {});

// Clears the component's tasks and adds one per checked row, writing each record's zoom mode and output
// path. Output names are unique within the run. A job whose source no longer opens, whose trim start is not
// before the end of its source, whose subtitles cannot be used, or whose output cannot be set up, is left
// out with its reason and the next job follows. Burned-in subtitles take the style stored in `settings`. With
// no checked row, says so and adds nothing.
RunPlan AddRunTasks(ConvertComponent& component, std::vector<JobRow>& rows, const RunOptions& options,
                    const IniFile& settings, Prompter& prompter);

} // namespace varno
