/*
 * Reads the profile a run converts with: its container tag and extension from the format-parameter
 * file, and the user's choices for its code from the settings. With no settings section for the
 * code, every choice comes from DefaultChoices. Otherwise each stored key wins and every other
 * choice falls back to those defaults, except the target size.
 */
#include "jobs/job_profile.h"

#include "base/text_rules.h"
#include "jobs/profile_defaults.h"
#include "profiles/format_parameters.h"
#include "profiles/settings_keys.h"

namespace varno {

int StoredFormatCode(const IniFile& settings)
{
    // A missing or non-integer entry gives the default code.
    return settings.ReadInteger(settings::kSection, settings::kFormatCode,
                                settings::kFormatCodeDefaultNumber);
}

JobProfile ReadJobProfile(const IniFile& settings, const IniFile& formatFile, int code)
{
    using namespace format_keys;
    const std::string section = settings::FormatSection(code);
    JobProfile profile;
    profile.Code = code;
    ProfileOutput output = ReadProfileOutput(formatFile, std::to_string(code));
    profile.Format = std::move(output.Format);
    profile.FileExt = std::move(output.FileExt);
    // Whether the format-parameter file describes the code; HasStoredChoices below reports the
    // settings file instead.
    profile.HasSection = formatFile.SectionExists(section);

    const IniDocument stored = settings.LoadSection(section);
    profile.HasStoredChoices = stored.HasSection(section);
    if (!profile.HasStoredChoices) {
        profile.Choices = DefaultChoices(formatFile, code);
        return profile;
    }
    // A choice the user never made is the profile's default, as "Default" would store it: a profile
    // with only its frame size stored (Start commits that field) must not lose its video encoder.
    const StoredChoices defaults = DefaultChoices(formatFile, code);
    auto choose = [&](std::string_view key, const std::optional<std::string>& fallback) {
        std::optional<std::string> value = stored.Value(section, key);
        // A key that is present with an empty value still counts as stored and overrides the
        // default.
        return value ? value : fallback;
    };
    StoredChoices& choices = profile.Choices;
    choices.VideoSize = choose(kParaVideoSize, defaults.VideoSize);
    choices.VideoBitRate = choose(kParaVideoBitRate, defaults.VideoBitRate);
    choices.FrameRate = choose(kParaFrameRate, defaults.FrameRate);
    choices.VideoEncoder = choose(kParaVideoEncoder, defaults.VideoEncoder);
    choices.SampleRate = choose(kParaSampleRate, defaults.SampleRate);
    choices.AudioBitRate = choose(kParaAudioBitRate, defaults.AudioBitRate);
    choices.Channel = choose(kParaChannel, defaults.Channel);
    choices.Volume = choose(kParaVolume, defaults.Volume);
    choices.AudioEncoder = choose(kParaAudioEncoder, defaults.AudioEncoder);
    choices.Zoom = choose(kParaZoom, defaults.Zoom);
    // The target size has no default: it is set only when the section stores it.
    choices.TargetSize = stored.Value(section, kParaTargetSize);
    return profile;
}

bool JobProfile::SoundOnly() const
{
    // An absent, empty or whitespace-only encoder makes the profile sound-only.
    return Trim(Choices.VideoEncoder.value_or("")).empty();
}

} // namespace varno
