// The option builder: turns the chosen profile's stored choices and one job's record into the engine
// options of that job's task.
#pragma once

#include "devices/prompter.h"
#include "engine/options/option_records.h"
#include "jobs/job_profile.h"
#include "jobs/job_record.h"
#include "jobs/source_video.h"

namespace varno {

// Fills `output` and `input` (both holding their defaults and file names) for converting a source
// described by `source` with `profile`. The record gives the zoom mode and the crop margins. A stored
// frame size that names no size asks `prompter` whether 320x240 should be used.
void BuildJobOptions(const JobRecord& record, const JobProfile& profile, const SourceVideo& source,
                     Prompter& prompter, OutputOptions& output, InputOptions& input);

} // namespace varno
