// Any file a user adds may be damaged or not media at all: opening it and converting its first second
// to any output profile must either work or fail the task with a message, never take the process down.
// The first byte of an input picks the output: 0 the small MP4 below, n > 0 profile (n - 1) of the two
// catalogs (see catalog_profiles.h), set up as a run sets it up. The remaining bytes are the media file.
#include "catalog_profiles.h"
#include "devices/recording_prompter.h"
#include "engine/options/option_records.h"
#include "engine/options/task_setup.h"
#include "engine/transcode/transcoder.h"
#include "fuzz_engine.h"
#include "fuzz_files.h"
#include "jobs/run_setup.h"
#include "probe/media_probe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace varno;

namespace {

constexpr std::int64_t kOneSecond = 1000000; // µs

struct TaskOptions
{
    InputOptions Input;
    OutputOptions Output;
    std::string OutputName;
};

// A small, quick output that still runs every step: decoding, scaling, resampling, encoding, muxing.
TaskOptions SmallMp4Task()
{
    TaskOptions task;
    task.OutputName = fuzz::ScratchPath("output.mp4");
    OutputOptions& output = task.Output;
    output.FileFormat = "mp4";
    output.VideoCodec = "mpeg4";
    output.FrameSize = "96x72";
    output.AudioCodec = "aac";
    output.AudioSampleRate = 22050;
    output.AudioChannels = 1;
    output.RecordingTime = kOneSecond;
    return task;
}

// The options the job option builder makes for `profile` from the input as the probe sees it, the job
// trimmed to its first second; none when the probe cannot open the input, which fails a run's job.
std::optional<TaskOptions> ProfileTask(const JobProfile& profile, const std::string& inputName)
{
    MediaProbe probe;
    if (!probe.LoadFile(inputName))
        return std::nullopt;
    JobRecord record;
    record.SourceFile = inputName;
    record.DestFile = fuzz::ScratchPath("output" + profile.Extension());
    record.TrimLength = kOneSecond;
    RecordingPrompter prompter;
    const JobTaskOptions job = JobOptionsForRun(record, profile, probe, prompter);
    probe.CloseFile();
    return TaskOptions{job.Input, job.Output, record.DestFile};
}

std::optional<TaskOptions> TaskFor(std::uint8_t selector, const std::string& inputName)
{
    if (selector == 0)
        return SmallMp4Task();
    const std::vector<JobProfile>& profiles = fuzz::CatalogProfiles();
    return ProfileTask(profiles[static_cast<std::size_t>(selector - 1) % profiles.size()], inputName);
}

// However damaged its timestamps, converting an input's first second writes about a second: a much longer
// output means a broken time stretched the stream's clock, and on a long input that becomes hours of copies
// of one picture, a run that never ends and a full disk.
void CheckOutputLength(const std::string& outputName)
{
    constexpr std::int64_t kLongestOutput = 5 * kOneSecond;
    MediaProbe probe;
    if (!probe.LoadFile(outputName))
        return;
    const std::int64_t duration = probe.FormatContext()->duration;
    if (duration != AV_NOPTS_VALUE && duration > kLongestOutput)
        std::abort();
}

void Convert(TaskOptions& task, const std::string& inputName)
{
    Transcoder engine;
    if (SetUpTaskInput(engine, task.Input, inputName) &&
        SetUpTaskOutput(engine, task.Output, task.OutputName)) {
        try {
            if (engine.Transcode()) {
                engine.Reset();
                CheckOutputLength(task.OutputName);
            }
        } catch (const std::exception&) {
            // A failed task is an answer, not a fault.
        }
    }
    engine.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzz::PrepareEngine();
    const fuzz::ScratchFile input("input", data + 1, size - 1);
    std::optional<TaskOptions> task = TaskFor(data[0], input.Path());
    if (task) {
        Convert(*task, input.Path());
        std::error_code ignored;
        std::filesystem::remove(task->OutputName, ignored);
    }
    return 0;
}
