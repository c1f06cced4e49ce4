/*
 * Assembles one job's task options from file names, builder options, subtitles, trim bounds and
 * the frame hook flag.
 */
#include "jobs/job_task_options.h"

#include "jobs/job_options.h"
#include "jobs/job_subtitles.h"

namespace varno {

JobTaskOptions MakeJobTaskOptions(const JobRecord& record, const JobProfile& profile,
                                  const SourceVideo& source, Prompter& prompter,
                                  const SubtitleStyle& subtitleStyle)
{
    JobTaskOptions options;
    options.Input.FileName = record.SourceFile;
    options.Output.FileName = record.DestFile;
    BuildJobOptions(record, profile, source, prompter, options.Output, options.Input);
    // Runs after the builder, because it appends to the filter chain the builder set and skips
    // subtitles when video is disabled.
    options.Note = ApplySubtitleChoice(record, source, subtitleStyle, options.Input, options.Output);
    if (record.TrimStart >= 0)
        options.Input.StartTime = record.TrimStart;
    // A zero length means to the end, so no recording time is set.
    if (record.TrimLength > 0)
        options.Output.RecordingTime = record.TrimLength;
    options.Output.CustomHook = HasFrameEdits(record.Edits);
    return options;
}

} // namespace varno
