/*
 * Fills a job's engine output and input options from its profile. A matching disc format first
 * sets the target and TV standard. Then either the audio-only path runs, or the video path
 * followed by audio. The video and audio values come from the job_video_options and
 * job_audio_options helpers.
 */
#include "jobs/job_options.h"

#include "base/text_rules.h"
#include "jobs/job_audio_options.h"
#include "jobs/job_video_options.h"
#include "profiles/encoder_tables.h"

namespace varno {

namespace {

struct DiscTarget
{
    std::string_view Format;
    int Target;     // 1 vcd, 2 svcd, 3 dvd
    int TVStandard; // 1 pal, 2 ntsc
};

constexpr DiscTarget kDiscTargets[] = {
    {"ntsc-dvd", 3, 2}, {"pal-dvd", 3, 1},   {"ntsc-vcd", 1, 2},
    {"pal-vcd", 1, 1},  {"ntsc-svcd", 2, 2}, {"pal-svcd", 2, 1},
};

void ApplyDiscTarget(const std::string& format, OutputOptions& output)
{
    // A format such as "mp4" matches no entry and leaves Target and TVStandard as they were.
    for (const DiscTarget& disc : kDiscTargets) {
        if (format == disc.Format) {
            output.Target = disc.Target;
            output.TVStandard = disc.TVStandard;
        }
    }
}

} // namespace

void BuildJobOptions(const JobRecord& record, const JobProfile& profile, const SourceVideo& source,
                     Prompter& prompter, OutputOptions& output, InputOptions& input)
{
    // Lowered so that "PAL-DVD" matches the table's "pal-dvd".
    const std::string format = LowerCase(profile.Format);
    ApplyDiscTarget(format, output);
    const StoredChoices& choices = profile.Choices;
    const std::string videoEncoder = choices.VideoEncoder.value_or("");

    if (profile.SoundOnly()) {
        // Audio only: the source's pictures are not even read.
        output.AudioCodec = CurrentEncoderName(choices.AudioEncoder.value_or("libfaac"));
        ApplyAudioChoices(choices, output);
        input.ExtOptions = "vn=1";
        output.DisableVideo = true;
        output.DisableSubtitle = true;
        return;
    }

    ApplyVideoEncoder(videoEncoder, format, output);
    if (source.HasVideo)
        ApplyVideoChoices(record, profile, source, prompter, output);
    else
        output.DisableVideo = true;

    output.AudioCodec = CurrentEncoderName(choices.AudioEncoder.value_or(""));
    // An empty encoder name turns sound off, yet the audio choices are still applied below, since
    // "" is not "copy".
    if (output.AudioCodec.empty())
        output.DisableAudio = true;
    // Copied sound keeps its own rate, channels and level.
    if (output.AudioCodec != "copy")
        ApplyAudioChoices(choices, output);
}

} // namespace varno
