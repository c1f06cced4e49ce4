// Everything one job's task is given: the builder's options, the part of the source to convert, and the
// per-frame hook when the job changes its pictures.
#pragma once

#include "devices/prompter.h"
#include "engine/options/option_records.h"
#include "jobs/job_profile.h"
#include "jobs/job_record.h"
#include "jobs/source_video.h"

#include <string>

namespace varno {

struct JobTaskOptions
{
    InputOptions Input;
    OutputOptions Output;
    std::string Note; // for the job's log: a choice that could not be followed as made
};

// The options for converting `record.SourceFile` into `record.DestFile` with `profile`. The trim start
// is where reading begins and the trim length, when set, bounds the output. Only a job with effects, text
// or an image gets the per-frame hook: the others keep their pictures as decoded. Burned-in text subtitles
// take `subtitleStyle`.
JobTaskOptions MakeJobTaskOptions(const JobRecord& record, const JobProfile& profile,
                                  const SourceVideo& source, Prompter& prompter,
                                  const SubtitleStyle& subtitleStyle = {});

} // namespace varno
