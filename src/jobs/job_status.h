// How far a job of the list got: what its row shows and what the next run does with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varno {

enum class JobStatus
{
    NotConverted, // waits for a run
    Converting,   // a run took it on; found on restart, its output is incomplete
    Done,         // converted; a run skips it until the user asks for it again
    Failed,       // the reason is the job's status message
    Stopped,      // the user stopped the run while it converted
    Missing,      // the source file is gone
};

// The row's text: empty for a job waiting for a run, "Done", "Failed", "Stopped" or "Missing".
std::string StatusText(JobStatus status);

// The name the job list file stores, and back; nothing for a name it does not know.
std::string_view StatusName(JobStatus status);
std::optional<JobStatus> StatusFromName(std::string_view name);

} // namespace varno
