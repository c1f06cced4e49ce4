// The general options of the vocabulary: formats, maps, times, metadata, sync, muxing, presets and
// targets.
#include "base/text_rules.h"
#include "engine/options/option_arguments.h"
#include "engine/options/option_table.h"
#include "engine/options/transcoder_base.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "media/logger.h"
#include "media/text_printf.h"

#include <cmath>

extern "C" {
#include <libavcodec/bsf.h>
}

namespace varno {

namespace {
// Accepts the option and only logs its name at Info level; no setting changes, so options with no
// role in the engine are not refused.
void DoNothing(TranscoderBase& engine, const std::string& name, const std::string&)
{
    engine.Log(LogLevel::Info, "Do nothing: option - %s", name.c_str());
}

// "pgmyuv" is rewritten to the image2 format and also turns on ImageSequenceCompat; any other
// value, an empty one included, is stored as given.
void ForcedFormat(TranscoderBase& engine, const std::string&, const std::string& value)
{
    EngineSettings& settings = engine.Settings();
    if (value == "pgmyuv") {
        settings.ImageSequenceCompat = true;
        settings.ForcedFormat = "image2";
        engine.Log(LogLevel::Info, "pgmyuv format is deprecated, use image2");
        return;
    }
    settings.ForcedFormat = value;
}

void MapStream(TranscoderBase& engine, const std::string&, const std::string& value)
{
    EngineSettings& settings = engine.Settings();
    // The limit is checked before parsing, so at most kMaxStreamMaps maps are stored and the next
    // one throws without being read.
    if (static_cast<int>(settings.StreamMaps.size()) >= kMaxStreamMaps)
        throw FFmpegException(FormatText("Too many stream maps (at most %d)", kMaxStreamMaps));
    StreamMap map;
    std::size_t position = 0;
    // ReadCNumber skips any single character after each number, so "0:1", "0.1" and "0,1" all give
    // file 0, stream 1.
    map.FileIndex = static_cast<int>(ReadCNumber(value, position));
    map.StreamIndex = static_cast<int>(ReadCNumber(value, position));
    // A sync pair is read only when text remains after the second number and its separator. For
    // example, "0:1" leaves the position at 3, the string's size, so the stream syncs to itself,
    // while "0:1:1:0" syncs to file 1, stream 0.
    if (position < value.size()) {
        map.SyncFileIndex = static_cast<int>(ReadCNumber(value, position));
        map.SyncStreamIndex = static_cast<int>(ReadCNumber(value, position));
    } else {
        map.SyncFileIndex = map.FileIndex;
        map.SyncStreamIndex = map.StreamIndex;
    }
    settings.StreamMaps.push_back(map);
}

void MetaDataMap(TranscoderBase& engine, const std::string&, const std::string& value)
{
    EngineSettings& settings = engine.Settings();
    // The same check-before-add rule as the stream maps, with kMaxMetaDataMaps entries.
    if (static_cast<int>(settings.MetaDataMaps.size()) >= kMaxMetaDataMaps)
        throw FFmpegException(FormatText("Too many metadata maps (at most %d)", kMaxMetaDataMaps));
    MetadataMap map;
    std::size_t position = 0;
    // A missing number reads as 0, because ReadCNumber returns 0 at the end of the text; so "1"
    // maps output 1 from input 0.
    map.OutputFile = static_cast<int>(ReadCNumber(value, position));
    map.InputFile = static_cast<int>(ReadCNumber(value, position));
    settings.MetaDataMaps.push_back(map);
}

void TimestampScale(TranscoderBase& engine, const std::string&, const std::string& value)
{
    std::size_t position = 0;
    // The value is "stream:scale". Only the stream index is range-checked, to 0 through
    // kMaxStreams - 1.
    const long stream = ReadCNumber(value, position);
    if (stream < 0 || stream >= kMaxStreams)
        throw FFmpegException(FormatText("stream index over MAX_STREAMS(%d)", kMaxStreams));
    // The row is InputFileCount(), capped at the last row so it stays inside the table. With two
    // inputs counted, "1:0.5" sets InputTsScale[2][1] to 0.5.
    const int input = std::min(engine.InputFileCount(), kMaxFiles - 1);
    // The scale is read from just after the separator; with nothing there, strtod returns 0.
    engine.Settings().InputTsScale[static_cast<std::size_t>(input)][static_cast<std::size_t>(stream)] =
        std::strtod(value.c_str() + std::min(position, value.size()), nullptr);
}

void Metadata(TranscoderBase& engine, const std::string&, const std::string& value)
{
    // The split is at the first '=', so the value may itself contain '=' and the key may be empty.
    // Repeated keys are all kept, in order.
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos)
        throw FFmpegException("Missing =");
    engine.Settings().Metadata.emplace_back(value.substr(0, equals), value.substr(equals + 1));
}

void Target(TranscoderBase& engine, const std::string&, const std::string& value)
{
    // The text is trimmed first. Only a leading "pal-", "ntsc-" or "film-" counts, and only the
    // first match is removed: "pal-dvd" gives norm "pal" and type "dvd", while "dvd" keeps norm
    // "auto".
    std::string type = Trim(value);
    std::string norm = "auto";
    for (const char* prefix : {"pal", "ntsc", "film"}) {
        const std::string withDash = std::string(prefix) + "-";
        if (type.rfind(withDash, 0) == 0) {
            norm = prefix;
            type.erase(0, withDash.size());
            break;
        }
    }
    engine.SetTarget(type, norm, "ntsc");
}

void StreamId(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    const std::size_t colon = value.find(':');
    // The first colon must have text on both sides, so ":5", "5:" and "5" are refused with the
    // syntax message.
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        throw FFmpegException(
            FormatText("Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"",
                       value.c_str(), name.c_str()));
    }
    const int index = IntArgument(value.substr(0, colon));
    // The index must fall within StreamIdMap, 0 through kMaxStreams - 1.
    if (index < 0 || index >= kMaxStreams)
        throw FFmpegException(FormatText("stream index over MAX_STREAMS(%d)", kMaxStreams));
    engine.Settings().StreamIdMap[static_cast<std::size_t>(index)] = IntArgument(value.substr(colon + 1));
}

void BitstreamFilter(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    // A value that starts with '=' names no filter and is ignored without error.
    if (!value.empty() && value.front() == '=')
        return;
    // Only the part before the first '=' is looked up in libavcodec and stored; anything after it
    // is dropped.
    const std::string filter = value.substr(0, value.find('='));
    if (!av_bsf_get_by_name(filter.c_str()))
        throw FFmpegException("Unknown bitstream filter " + Trim(value));
    // The kind comes from the option's first letter: 'v' for video, 'a' for audio, and anything
    // else (here "sbsf") for subtitle.
    const MediaKind kind = name[0] == 'v'   ? MediaKind::Video
                           : name[0] == 'a' ? MediaKind::Audio
                                            : MediaKind::Subtitle;
    engine.Settings().BitstreamFilters[kind].push_back(filter);
}

template <class Setting>
OptionHandler SetDuration(Setting EngineSettings::*field)
{
    // The handler passes the option's name so that a malformed duration is reported against it;
    // the field receives microseconds.
    return [field](TranscoderBase& engine, const std::string& name, const std::string& value) {
        engine.Settings().*field = DurationArgument(name, value);
    };
}
} // namespace

void AddGeneralOptions(OptionTable& table)
{
    for (const char* name :
         {"L", "h", "version", "formats", "codecs", "bsfs", "protocols", "filters", "i", "y", "benchmark"})
        table[name] = DoNothing;
    // The option is accepted with a warning and changes no setting.
    table["timelimit"] = [](TranscoderBase& engine, const std::string&, const std::string&) {
        engine.Log(LogLevel::Warning, "Warning: -timelimit not implemented on Windows");
    };
    // The option is always refused, whatever its argument.
    table["threads"] = [](TranscoderBase&, const std::string& name, const std::string&) {
        throw FFmpegException("TODO: option - " + name);
    };
    table["loglevel"] = [](TranscoderBase&, const std::string&, const std::string& value) {
        // The level goes to the shared logger at once rather than into the settings, so it already
        // governs the messages of options parsed after it.
        LoggerInstance().SetLogLevelByName(value);
    };
    table["v"] = SetField(&EngineSettings::Verbose, IntArgument);
    table["f"] = ForcedFormat;
    table["map"] = MapStream;
    table["map_meta_data"] = MetaDataMap;
    table["t"] = SetDuration(&EngineSettings::RecordingTime);
    table["fs"] = SetField(&EngineSettings::LimitFileSize, Int64Argument);
    table["ss"] = SetDuration(&EngineSettings::StartTime);
    table["itsoffset"] = SetDuration(&EngineSettings::InputTsOffset);
    table["itsscale"] = TimestampScale;
    table["timestamp"] = [](TranscoderBase& engine, const std::string& name, const std::string& value) {
        // DateArgument gives microseconds since 1970; the field keeps whole seconds, rounded half
        // away from zero, so 1500000 µs becomes 2.
        engine.Settings().RecordingTimestamp =
            std::llround(static_cast<double>(DateArgument(name, value)) / 1000000.0);
    };
    table["metadata"] = Metadata;
    table["dframes"] = [](TranscoderBase& engine, const std::string&, const std::string& value) {
        // Only the Data entry of MaxFrames is set; the other kinds keep their limits.
        engine.Settings().MaxFrames[MediaKind::Data] = IntArgument(value);
    };
    table["dump"] = SetField(&EngineSettings::DoPktDump, BoolArgument);
    table["hex"] = SetField(&EngineSettings::DoHexDump, BoolArgument);
    table["re"] = SetField(&EngineSettings::RateEmu, BoolArgument);
    table["loop_input"] = SetField(&EngineSettings::LoopInput, BoolArgument);
    table["loop_output"] = SetField(&EngineSettings::LoopOutput, IntArgument);
    table["target"] = Target;
    table["vsync"] = SetField(&EngineSettings::VideoSyncMethod, IntArgument);
    table["async"] = SetField(&EngineSettings::AudioSyncMethod, IntArgument);
    table["adrift_threshold"] = SetField(&EngineSettings::AudioDriftThreshold, FloatArgument);
    table["vglobal"] = SetField(&EngineSettings::VideoGlobalHeader, IntArgument);
    // Flags like this one and xerror ignore their argument and are always set to true.
    table["copyts"] = [](TranscoderBase& engine, const std::string&, const std::string&) {
        engine.Settings().CopyTs = true;
    };
    table["shortest"] = SetField(&EngineSettings::Shortest, BoolArgument);
    table["dts_delta_threshold"] = SetField(&EngineSettings::DtsDeltaThreshold, FloatArgument);
    table["programid"] = SetField(&EngineSettings::ProgramID, IntArgument);
    table["xerror"] = [](TranscoderBase& engine, const std::string&, const std::string&) {
        engine.Settings().ExitOnError = true;
    };
    table["copyinkf"] = SetField(&EngineSettings::CopyInitialNonKeyframes, IntArgument);
    table["isync"] = SetField(&EngineSettings::InputSync, BoolArgument);
    table["muxdelay"] = SetField(&EngineSettings::MuxMaxDelay, FloatArgument);
    table["muxpreload"] = SetField(&EngineSettings::MuxPreload, FloatArgument);
    table["streamid"] = StreamId;
    for (const char* name : {"vbsf", "absf", "sbsf"})
        table[name] = BitstreamFilter;
    for (const char* name : {"apre", "vpre", "spre", "fpre"}) {
        // The option's own name (apre, vpre, spre or fpre) is passed as the kind; LoadPreset uses
        // it to choose the codec for name lookup and to decide whether built-in presets are
        // searched at all.
        table[name] = [](TranscoderBase& engine, const std::string& kind, const std::string& value) {
            engine.LoadPreset(kind, value);
        };
    }
    for (const char* name : {"padtop", "padbottom", "padleft", "padright", "padcolor"}) {
        // Each padding option is always refused and points to the pad filter instead.
        table[name] = [](TranscoderBase&, const std::string&, const std::string&) {
            throw FFmpegException("Please use vfilters=pad");
        };
    }
}

const OptionTable& Vocabulary()
{
    // The table is built once, on the first call, by a function-local static, whose initialisation
    // C++ makes thread-safe. General options are added first, then video, then audio and subtitle;
    // later calls share the same read-only table.
    static const OptionTable table = [] {
        OptionTable options;
        AddGeneralOptions(options);
        AddVideoOptions(options);
        AddAudioAndSubtitleOptions(options);
        return options;
    }();
    return table;
}

} // namespace varno
