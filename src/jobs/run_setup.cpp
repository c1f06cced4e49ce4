#include "jobs/run_setup.h"

#include "base/text_rules.h"
#include "jobs/job_json.h"
#include "jobs/job_lengths.h"
#include "jobs/job_subtitles.h"
#include "jobs/run_events.h"
#include "jobs/run_log.h"
#include "jobs/source_video.h"
#include "jobs/subtitle_style_settings.h"
#include "jobs/target_size.h"
#include "media/log_tag.h"
#include "media/logger.h"
#include "media/time_and_size_text.h"
#include "profiles/output_file_name.h"
#include "profiles/program_settings.h"
#include "profiles/settings_keys.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <thread>

namespace varno {

namespace {

// Why a job cannot convert anything of its source from its trim start on, when it cannot: the start lies
// at or past the source's known end (the file changed since the start was chosen). The engine would
// otherwise write an output without a single picture or sound and call that a success.
std::optional<std::string> TrimStartBeyondSource(const JobRecord& record, MediaProbe& probe)
{
    const std::int64_t duration = probe.GetFileStreamInfo().Duration;
    if (record.TrimStart <= 0 || duration <= 0 || record.TrimStart < duration)
        return std::nullopt;
    return "Nothing to convert: the trim start " + FormatTimestamp(record.TrimStart) +
           " is at or beyond the end of the source (" + FormatTimestamp(duration) + ")";
}

// A profile for sound alone makes nothing of a source without sound; the engine would only say that its
// output "does not contain any stream".
// Likewise a DV file is made of pictures, each carrying its sound: sound alone cannot become one, and the
// muxer would only refuse to write the header.
std::optional<std::string> NothingToConvert(const JobRecord& record, const JobProfile& profile,
                                            MediaProbe& probe)
{
    const SourceVideo source = ReadSourceVideo(probe);
    const char* missing = nullptr;
    if (profile.SoundOnly() && !source.HasAudio)
        missing = "sound";
    else if (SameText(profile.Format, "dv") && !source.HasVideo)
        missing = "pictures";
    if (!missing)
        return std::nullopt;
    std::string format = profile.FileExt;
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return std::filesystem::path(record.SourceFile).filename().string() + ": has no " + missing +
           " to convert to " + format;
}

// With a target size stored for the profile: the job's video bit rate for that size, in two passes, or
// why the size cannot be had for this job.
std::optional<std::string> AimAtStoredTargetSize(const JobRecord& record, const JobProfile& profile,
                                                 MediaProbe& probe, OutputOptions& output)
{
    const std::optional<std::string>& stored = profile.Choices.TargetSize;
    if (!stored || Trim(*stored).empty())
        return std::nullopt;
    const std::optional<std::int64_t> bytes = StoredTargetSize(stored);
    if (!bytes)
        return "The target size \"" + *stored + "\" is not a size (for example 25 or 1.5 megabytes)";
    JobRecord lengths = record;
    if (lengths.Duration <= 0)
        lengths.Duration = probe.GetFileStreamInfo().Duration;
    TargetSizeJob job;
    job.TargetBytes = *bytes;
    job.Duration = TrimmedMicroseconds(lengths);
    job.FileExt = profile.FileExt;
    job.HasAudio = ReadSourceVideo(probe).HasAudio;
    return AimAtTargetSize(job, output);
}

class RunBuilder
{
public:
    RunBuilder(ConvertComponent& component, const RunOptions& options, const IniFile& settings,
               Prompter& prompter)
        : component_(component), options_(options), settings_(settings), prompter_(prompter),
          subtitleStyle_(ReadSubtitleStyle(settings))
    {
    }

    // The lines logged while the job is set up, and later by its task, are marked as the job's.
    void AddJob(int row, JobRecord& record)
    {
        const ScopedLogTag tag(JobLogTag(row));
        MediaProbe& probe = component_.Probe();
        if (!probe.LoadFile(record.SourceFile)) {
            Fail(row, record, probe.LastError());
            return;
        }
        std::optional<std::string> refused = TrimStartBeyondSource(record, probe);
        if (!refused)
            refused = NothingToConvert(record, options_.Profile, probe);
        if (!refused && !options_.Profile.SoundOnly())
            refused = SubtitleSetUpFailure(record, ReadSourceVideo(probe));
        if (refused) {
            probe.CloseFile();
            Fail(row, record, std::move(*refused));
            return;
        }
        record.DestFile = OutputName(record.SourceFile);
        JobTaskOptions job = JobOptionsForRun(record, options_.Profile, probe, prompter_, subtitleStyle_);
        refused = AimAtStoredTargetSize(record, options_.Profile, probe, job.Output);
        probe.CloseFile();
        if (refused) {
            Fail(row, record, std::move(*refused));
            return;
        }
        if (!job.Note.empty())
            LoggerInstance().LogMessage(nullptr, LogLevel::Info, job.Note);

        const int task = component_.AddTask(record.SourceFile, &job.Input);
        if (task == ConvertComponent::kNoTask) {
            Fail(row, record, component_.LastError());
            return;
        }
        if (!component_.SetOutputFile(task, record.DestFile, &job.Output)) {
            Fail(row, record, component_.LastError());
            component_.RemoveTask(task);
            return;
        }
        component_.SetTaskLogTag(task, JobLogTag(row));
        // A task converting in a worker process has its pictures drawn there.
        if (job.Output.CustomHook)
            component_.SetTaskHookData(task, EncodeFrameEdits(record.Edits));
        plan_.TaskRows.push_back(row);
        plan_.OutputFiles.push_back(record.DestFile);
        plan_.TaskRecords.push_back(&record);
        takenNames_.insert(record.DestFile);
    }

    RunPlan TakePlan() { return std::move(plan_); }

private:
    void Fail(int row, const JobRecord& record, std::string message)
    {
        LoggerInstance().LogMessage(nullptr, LogLevel::Info,
                                    "Failed: " + FailureText(record.SourceFile, message));
        plan_.Failures.push_back({row, std::move(message)});
    }

    std::string OutputName(const std::string& source)
    {
        const std::string extension = options_.Profile.Extension();
        if (options_.OutputFolder)
            return OutputFileNameIn(*options_.OutputFolder, source, extension, takenNames_);
        return OutputFileName(settings_, prompter_, source, extension, takenNames_);
    }

    ConvertComponent& component_;
    const RunOptions& options_;
    const IniFile& settings_;
    Prompter& prompter_;
    const SubtitleStyle subtitleStyle_;
    RunPlan plan_;
    std::set<std::string> takenNames_;
};

} // namespace

JobTaskOptions JobOptionsForRun(JobRecord& record, const JobProfile& profile, MediaProbe& probe,
                                Prompter& prompter, const SubtitleStyle& subtitleStyle)
{
    record.Zoom = profile.Zoom();
    JobTaskOptions job = MakeJobTaskOptions(record, profile, ReadSourceVideo(probe), prompter, subtitleStyle);
    job.Input.FileFormat = probe.ForcedFormat();
    return job;
}

void ApplyStoredPriority(ConvertComponent& component, const IniFile& settings)
{
    const int priority =
        settings.ReadInteger(settings::kSection, settings::kPriority, settings::kPriorityDefault);
    if (priority >= static_cast<int>(WorkerPriority::Idle) &&
        priority <= static_cast<int>(WorkerPriority::Lowest))
        component.ThreadPriority = static_cast<WorkerPriority>(priority);
}

int ParallelTasks(int jobs)
{
    if (jobs > 0)
        return jobs;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int StoredParallelTasks(const IniFile& settings)
{
    return ParallelTasks(ReadProgramSettings(settings).ParallelJobs);
}

RunPlan AddRunTasks(ConvertComponent& component, std::vector<JobRow>& rows, const RunOptions& options,
                    const IniFile& settings, Prompter& prompter)
{
    component.ClearTasks();
    const bool anyChecked =
        std::any_of(rows.begin(), rows.end(), [](const JobRow& row) { return row.Checked && row.Record; });
    if (!anyChecked) {
        prompter.Show(kNothingCheckedMessage, "Warning");
        RunPlan plan;
        plan.NothingChecked = true;
        return plan;
    }
    RunBuilder builder(component, options, settings, prompter);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].Checked && rows[row].Record)
            builder.AddJob(static_cast<int>(row), *rows[row].Record);
    }
    return builder.TakePlan();
}

} // namespace varno
