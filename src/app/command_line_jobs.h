// The jobs of one command-line run: one record per file given, each with the run's trim, crop, picture
// effects and watermarks as the desktop program's dialogs would have set them for that file, and the
// check that those edits fit every file before anything converts.
#pragma once

#include "app/convert_run.h"
#include "jobs/job_record.h"
#include "jobs/source_video.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varno {

// What the checks and the layers' positions need to know of one source.
struct SourceFacts
{
    std::int64_t Duration = 0; // µs; 0 or less when unknown
    SourceVideo Video;
};

// The facts of each file, in the order given, when the run's edits need them; nothing for a file that
// does not open (the run reports it with the others that fail) or when no edit depends on the source.
std::vector<std::optional<SourceFacts>> ProbeSources(const ConvertRequest& request);

// Why the run's trim or crop does not fit a file, for the first file it does not fit. A file of unknown
// length or picture size cannot be checked and passes.
std::optional<std::string> EditsMisfit(const ConvertRequest& request,
                                       const std::vector<std::optional<SourceFacts>>& sources);

// One job per file, in the order given, as adding them to the list would make them. The layers' corners
// become pixels of each file's own picture, as the effect dialog works them out from its sliders.
std::vector<JobRecord> CommandLineJobs(const ConvertRequest& request,
                                       const std::vector<std::optional<SourceFacts>>& sources);

} // namespace varno
