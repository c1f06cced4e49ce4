#include "jobs/job_audio_options.h"

#include "base/text_rules.h"
#include "engine/options/engine_settings.h"
#include "jobs/choice_values.h"

namespace varno {

void ApplyAudioChoices(const StoredChoices& choices, OutputOptions& output)
{
    if (auto channels = PositiveInteger(choices.Channel.value_or("2")))
        output.AudioChannels = *channels;
    if (auto rate = PositiveInteger(choices.SampleRate.value_or("44100")))
        output.AudioSampleRate = *rate;
    if (auto bitRate = KilobitsToBits(choices.AudioBitRate.value_or("128")))
        output.AudioBitrate = *bitRate;
    // A value that is not a number leaves the samples as they are too.
    std::optional<int> volume = ParseInteger(choices.Volume.value_or(std::to_string(kNeutralVolume)));
    if (volume && *volume != kNeutralVolume)
        output.AudioVolume = *volume;
}

} // namespace varno
