// The job list file `joblist.json` beside the settings file: every job of the desktop program's list
// with its check, status and record, written whole and atomically on every change, so a program that
// dies loses nothing the user set.
#pragma once

#include "jobs/job_record.h"
#include "jobs/job_status.h"

#include <string>
#include <vector>

namespace varno {

struct SavedJob
{
    JobRecord Record;
    bool Checked = true;
    JobStatus Status = JobStatus::NotConverted;
    std::string Message; // why a failed job failed
};

struct LoadedJobList
{
    std::vector<SavedJob> Jobs;
    // Where a damaged or foreign list file was moved to; empty when the file was read or missing.
    std::string SetAsidePath;
};

// The list file of the settings file `settingsPath`.
std::string JobListPath(const std::string& settingsPath);

std::string JobListBytes(const std::vector<SavedJob>& jobs);
// False when nothing was written (the old file stays as it was).
bool SaveJobList(const std::string& path, const std::vector<SavedJob>& jobs);

// The jobs of the list file; a missing file is an empty list. A file that is not a list this program
// wrote (empty, cut short, another program's, a later version's) is renamed with the time stamp of now
// (`joblist.json.20240131-142501.damaged`) so that nothing the user might still want is overwritten, and
// the list starts empty.
LoadedJobList LoadJobList(const std::string& path);

// What a job list read at start means now: a source that is gone is missing and unchecked; a job that
// was converting when the program ended waits for a run again, and the incomplete output it left is
// removed.
void SettleRestoredJobs(std::vector<SavedJob>& jobs);

} // namespace varno
