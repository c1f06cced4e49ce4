#include "jobs/job_profile.h"

#include "jobs/profile_defaults.h"
#include "profiles/format_parameters.h"
#include "profiles/settings_keys.h"

namespace varno {

int StoredFormatCode(const IniFile& settings)
{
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
    profile.HasSection = formatFile.SectionExists(section);

    const IniDocument stored = settings.LoadSection(section);
    profile.HasStoredChoices = stored.HasSection(section);
    if (!profile.HasStoredChoices) {
        profile.Choices = DefaultChoices(formatFile, code);
        return profile;
    }
    StoredChoices& choices = profile.Choices;
    choices.VideoSize = stored.Value(section, kParaVideoSize);
    choices.VideoBitRate = stored.Value(section, kParaVideoBitRate);
    choices.FrameRate = stored.Value(section, kParaFrameRate);
    choices.VideoEncoder = stored.Value(section, kParaVideoEncoder);
    choices.SampleRate = stored.Value(section, kParaSampleRate);
    choices.AudioBitRate = stored.Value(section, kParaAudioBitRate);
    choices.Channel = stored.Value(section, kParaChannel);
    choices.Volume = stored.Value(section, kParaVolume);
    choices.AudioEncoder = stored.Value(section, kParaAudioEncoder);
    choices.Zoom = stored.Value(section, kParaZoom);
    return profile;
}

} // namespace varno
