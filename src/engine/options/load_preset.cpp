// Presets: a built-in option set found by name, or a preset file, applied line by line.
#include "base/text_rules.h"
#include "engine/options/builtin_presets.h"
#include "engine/options/option_text.h"
#include "engine/options/transcoder_base.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/text_printf.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace varno {

namespace {
const std::optional<std::string>& CodecNameFor(const EngineSettings& settings, const std::string& kind)
{
    // "vpre" uses the video codec and "apre" the audio codec, but only when it is set; every other
    // case, including vpre or apre with no codec set, falls through to the subtitle codec name,
    // which may also be unset.
    if (kind == "vpre" && settings.VideoCodecName)
        return settings.VideoCodecName;
    if (kind == "apre" && settings.AudioCodecName)
        return settings.AudioCodecName;
    return settings.SubtitleCodecName;
}

// Only a plain file is a preset: a folder would read as an empty preset applied with success, and a
// device such as /dev/zero never ends.
std::optional<std::string> ReadPresetFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload turns a path that cannot be examined into "not found" instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

void TranscoderBase::LoadPreset(const std::string& kind, const std::string& value)
{
    // An empty preset name does nothing.
    if (value.empty())
        return;
    std::string presetName = value;
    std::optional<std::string> text;
    // "fpre" always reads a file. Other kinds try the built-in name first and then
    // "<codec>-<name>", e.g. codec "libx264" with "slow" becomes "libx264-slow". Failing both,
    // they read the value as a file path.
    if (kind != "fpre") {
        const OptionsPreset* preset = FindBuiltinPreset(value);
        const std::optional<std::string>& codec = CodecNameFor(Settings(), kind);
        if (!preset && codec) {
            presetName = *codec + "-" + value;
            preset = FindBuiltinPreset(presetName);
        }
        if (preset)
            text = preset->Text;
        else
            presetName = value;
    }
    if (!text) {
        text = ReadPresetFile(value);
        if (!text)
            throw FFmpegException(FormatText("Preset \"%s\" not found", value.c_str()));
    }

    const std::string normal = NormalizeOptionText(*text);
    std::istringstream lines(normal);
    for (std::string rawLine; std::getline(lines, rawLine);) {
        const std::string line = Trim(rawLine);
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? line : line.substr(0, equals);
        const std::string argument = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        // Every non-blank line must be key=value with both sides non-empty. The split is at the
        // first '=', so an argument may contain further '='.
        if (key.empty() || argument.empty()) {
            throw FFmpegException(FormatText("%s: Invalid syntax: \"%s\"", presetName.c_str(), line.c_str()));
        }
        const std::string lowerKey = LowerCase(key);
        // Codec keys go through ApplyOption in lower case; all other keys are stored as defaults
        // in optionStore_ exactly as written. A refused line throws, but the lines before it
        // remain applied.
        if (lowerKey == "acodec" || lowerKey == "vcodec" || lowerKey == "scodec") {
            ApplyOption(lowerKey, argument);
        } else if (!SetDefaultOption(optionStore_, key, argument)) {
            throw FFmpegException(
                FormatText("%s: Invalid option or argument: \"%s\", parsed as \"%s\" = \"%s\"",
                           presetName.c_str(), line.c_str(), key.c_str(), argument.c_str()));
        }
    }
}

} // namespace varno
