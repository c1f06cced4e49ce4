/*
 * Maps each job status to the text its row shows and to the name the job list file stores, and
 * reads a stored name back.
 */
#include "jobs/job_status.h"

#include <array>
#include <utility>

namespace varno {

namespace {
// One name per status; the first entry is also what StatusName falls back to.
constexpr std::array<std::pair<JobStatus, std::string_view>, 6> kNames{{
    {JobStatus::NotConverted, "not-converted"},
    {JobStatus::Converting, "converting"},
    {JobStatus::Done, "done"},
    {JobStatus::Failed, "failed"},
    {JobStatus::Stopped, "stopped"},
    {JobStatus::Missing, "missing"},
}};
} // namespace

std::string StatusText(JobStatus status)
{
    switch (status) {
    case JobStatus::Done:
        return "Done";
    case JobStatus::Failed:
        return "Failed";
    case JobStatus::Stopped:
        return "Stopped";
    case JobStatus::Missing:
        return "Missing";
    case JobStatus::NotConverted:
    case JobStatus::Converting:
        break;
    }
    // A waiting or converting job shows an empty status cell.
    return {};
}

std::string_view StatusName(JobStatus status)
{
    for (const auto& [known, name] : kNames) {
        if (known == status)
            return name;
    }
    return kNames.front().second;
}

std::optional<JobStatus> StatusFromName(std::string_view name)
{
    for (const auto& [status, known] : kNames) {
        // Names match exactly, case included; an unknown name gives nothing.
        if (known == name)
            return status;
    }
    return std::nullopt;
}

} // namespace varno
