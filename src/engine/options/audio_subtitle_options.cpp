// The audio and subtitle options of the vocabulary.
#include "engine/options/option_arguments.h"
#include "engine/options/option_table.h"
#include "engine/options/transcoder_base.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace varno {

namespace {
// "list" logs a header line, as av_get_sample_fmt_string does for a negative format, then one line
// per format, and sets nothing. Any other value goes through av_get_sample_fmt, and an unknown
// name stores AV_SAMPLE_FMT_NONE.
void SampleFormat(TranscoderBase& engine, const std::string&, const std::string& value)
{
    if (value == "list") {
        char line[128];
        engine.Log(LogLevel::Info, "%s", av_get_sample_fmt_string(line, sizeof line, AV_SAMPLE_FMT_NONE));
        for (int format = 0; format < AV_SAMPLE_FMT_NB; ++format) {
            engine.Log(LogLevel::Info, "%s",
                       av_get_sample_fmt_string(line, sizeof line, static_cast<AVSampleFormat>(format)));
        }
        return;
    }
    engine.Settings().AudioSampleFmt = av_get_sample_fmt(value.c_str());
}

// Values of 0 or less leave the setting as it is.
OptionHandler SetPositive(int EngineSettings::*field)
{
    // The handler captures the member pointer, so one function serves both "ar" and "ac".
    return [field](TranscoderBase& engine, const std::string&, const std::string& value) {
        const int number = IntArgument(value);
        if (number > 0)
            engine.Settings().*field = number;
    };
}

} // namespace

// Maps each option name to a handler that writes the parsed value into the engine's settings.
void AddAudioAndSubtitleOptions(OptionTable& table)
{
    table["aframes"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        // Stored as given, unlike "ar" and "ac": zero or a negative count is kept.
        engine.Settings().MaxFrames[MediaKind::Audio] = IntArgument(value);
    };
    table["aq"] = SetField(&EngineSettings::AudioQScale, FloatArgument);
    table["ar"] = SetPositive(&EngineSettings::AudioSampleRate);
    table["ac"] = SetPositive(&EngineSettings::AudioChannels);
    table["an"] = SetField(&EngineSettings::AudioDisable, BoolArgument);
    // "acodec" and "scodec" use the same template, bound to the codec-name field and the
    // stream-copy flag of their media kind.
    table["acodec"] = CodecOption<&EngineSettings::AudioCodecName, &EngineSettings::AudioStreamCopy>;
    table["atag"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().AudioCodecTag = TagArgument(value, "audio");
    };
    // Stored as given, with no range check here.
    table["vol"] = SetField(&EngineSettings::AudioVolume, IntArgument);
    table["alang"] = SetField(&EngineSettings::AudioLanguage, TextArgument);
    table["sample_fmt"] = SampleFormat;

    table["sn"] = SetField(&EngineSettings::SubtitleDisable, BoolArgument);
    table["scodec"] = CodecOption<&EngineSettings::SubtitleCodecName, &EngineSettings::SubtitleStreamCopy>;
    table["slang"] = SetField(&EngineSettings::SubtitleLanguage, TextArgument);
    table["stag"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        engine.Settings().SubtitleCodecTag = TagArgument(value, "subtitle");
    };
}

} // namespace varno
