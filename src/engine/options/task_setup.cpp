/*
 * Fills an engine from a task's records: SetUpTaskInput resets it, applies the input's option text
 * and then its fields, and opens the source and any subtitle file. SetUpTaskOutput, run for each
 * output, applies a disc target, codecs and presets, option text, record fields and lastly frame
 * size and filters, so later steps override earlier ones. StreamOptionList takes its defaults from
 * record fields, filled from the text where empty, and keeps every stream option line pending for
 * the extra streams added once the output is open. Exceptions become failed Results with their
 * message.
 */
#include "engine/options/task_setup.h"

#include "engine/options/option_text.h"

#include <algorithm>
#include <array>
#include <map>

namespace varno {

namespace {
bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

// The stream options a record names and the option text may repeat for extra streams.
class StreamOptionList
{
public:
    StreamOptionList(const OutputOptions& output)
    {
        defaults_ = {{"acodec", output.AudioCodec},    {"vcodec", output.VideoCodec},
                     {"scodec", output.SubtitleCodec}, {"apre", output.AudioPreset},
                     {"vpre", output.VideoPreset},     {"spre", output.SubtitlePreset},
                     {"s", output.FrameSize},          {"vf", output.VideoFilters}};
        for (OptionLine& line : ParseOptionText(output.ExtOptions)) {
            // "vfilters" is stored as "vf", so both spellings share one default and one pending
            // queue.
            if (line.Name == "vfilters")
                line.Name = "vf";
            // Only the eight stream options with a non-empty value are kept.
            if (!IsOneOf(line.Name, {"acodec", "vcodec", "scodec", "apre", "vpre", "spre", "s", "vf"}) ||
                line.Value.empty())
                continue;
            // A record field wins; the first text value fills an empty one, e.g. vcodec empty with
            // "vcodec=a" and later "vcodec=b" gives the default a.
            std::string& fallback = defaults_[line.Name];
            if (fallback.empty())
                fallback = line.Value;
            // Each kept line is also queued in text order, the one used as default included, so in
            // the example above the first extra video stream takes a again and the next takes b.
            pending_.push_back(line);
        }
    }

    // Through operator[], an unknown name inserts and returns an empty string, which callers treat
    // as unset.
    const std::string& Default(const std::string& name) { return defaults_[name]; }

    // The first pair of that name still pending (removed from the list), else the default.
    std::string Take(const std::string& name)
    {
        auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const OptionLine& line) { return line.Name == name; });
        if (found == pending_.end())
            return defaults_[name];
        std::string value = found->Value;
        pending_.erase(found);
        return value;
    }

private:
    std::map<std::string, std::string> defaults_;
    std::vector<OptionLine> pending_;
};

void ApplyIfSet(TranscoderBase& engine, const std::string& name, const std::string& value)
{
    if (!value.empty())
        engine.ApplyOption(name, value);
}

// Zero or negative means unset. The value goes straight to the option store, skipping vocabulary
// handlers such as BitRate's low-rate warning.
void SetGenericIfPositive(TranscoderBase& engine, const char* name, long long value)
{
    if (value > 0)
        SetDefaultOption(engine.OptionStore(), name, std::to_string(value));
}

// 1 and 2 name PAL and NTSC; anything else gives "auto", which SetTarget takes as a request to
// detect the norm.
const char* TargetNorm(int standard)
{
    return standard == 1 ? "pal" : standard == 2 ? "ntsc" : "auto";
}

void ApplyStreamInfo(TranscoderBase& engine, const StreamTags& info)
{
    // A negative timestamp means none; zero means the current local day count.
    if (info.Timestamp >= 0) {
        const double days = info.Timestamp == 0 ? LocalDaysNow() : info.Timestamp;
        // This approximate seconds value only serves to look up the local UTC offset, which the
        // exact conversion of the day count then uses.
        const auto roughSeconds = static_cast<std::int64_t>((days - 25569.0) * 86400.0);
        engine.Settings().RecordingTimestamp =
            UnixSecondsOfLocalDays(days, LocalUtcOffsetMinutes(roughSeconds));
    }
    for (auto& pair : StreamInfoMetadata(info))
        engine.Settings().Metadata.push_back(std::move(pair));
}

// The record's fields in table order; codecs, presets, frame size and filters are applied as defaults.
void ApplyOutputFields(TranscoderBase& engine, const OutputOptions& output)
{
    EngineSettings& settings = engine.Settings();
    ApplyIfSet(engine, "f", output.FileFormat);
    SetGenericIfPositive(engine, "packetsize", output.PacketSize);
    SetGenericIfPositive(engine, "muxrate", output.MuxRate);
    if (output.MuxDelay > 0)
        settings.MuxMaxDelay = static_cast<float>(output.MuxDelay);
    if (output.MuxPreload > 0)
        settings.MuxPreload = static_cast<float>(output.MuxPreload);
    if (output.DisableAudio)
        settings.AudioDisable = true;
    if (output.AudioVolume >= 0)
        engine.ApplyOption("vol", std::to_string(output.AudioVolume));
    if (output.AudioChannels > 0)
        engine.ApplyOption("ac", std::to_string(output.AudioChannels));
    if (output.AudioSampleRate > 0)
        engine.ApplyOption("ar", std::to_string(output.AudioSampleRate));
    SetGenericIfPositive(engine, "ab", output.AudioBitrate);
    SetGenericIfPositive(engine, "abt", output.AudioBitrateTolerance);
    // Languages, sync methods and subtitle sources are assigned unconditionally, so they replace
    // whatever the option text set for them.
    settings.AudioLanguage = output.AudioLanguage;
    settings.AudioSyncMethod = output.AudioSyncMethod;
    ApplyIfSet(engine, "atag", output.AudioTag);
    if (output.DisableVideo)
        settings.VideoDisable = true;
    ApplyIfSet(engine, "r", output.FrameRate);
    ApplyIfSet(engine, "aspect", output.AspectRatio);
    const std::pair<const char*, int> crops[] = {{"croptop", output.CropTop},
                                                 {"cropbottom", output.CropBottom},
                                                 {"cropleft", output.CropLeft},
                                                 {"cropright", output.CropRight}};
    // Each crop band is checked against the frame size in the settings at this point, before the
    // record's own size is applied at the end of SetUpTaskOutput.
    for (const auto& [name, band] : crops) {
        if (band > 0)
            engine.ApplyOption(name, std::to_string(band));
    }
    SetGenericIfPositive(engine, "g", output.GOPSize);
    SetGenericIfPositive(engine, "vb", output.VideoBitrate);
    SetGenericIfPositive(engine, "maxrate", output.MaxRate);
    SetGenericIfPositive(engine, "minrate", output.MinRate);
    SetGenericIfPositive(engine, "bt", output.BitrateTolerance);
    SetGenericIfPositive(engine, "bufsize", output.BufferSize);
    settings.VideoSyncMethod = output.VideoSyncMethod;
    ApplyIfSet(engine, "vtag", output.VideoTag);
    settings.VideoLanguage = output.VideoLanguage;
    settings.PictureSubtitleFile = output.PictureSubtitleFile;
    settings.PictureSubtitleStream = output.PictureSubtitleStream;
    if (output.DisableSubtitle)
        settings.SubtitleDisable = true;
    settings.SubtitleLanguage = output.SubtitleLanguage;
    settings.SubtitleSourceStream = output.SubtitleStream;
    settings.SubtitleSourceInput = output.SubtitleInput;
    settings.InputSync = output.InputSync;
    if (output.CopyTimestamps)
        settings.CopyTs = true;
    if (output.StartTime != kNoTimestamp)
        settings.StartTime = output.StartTime;
    if (output.RecordingTime != kNoTimestamp)
        settings.RecordingTime = output.RecordingTime;
    ApplyStreamInfo(engine, output.StreamInfo);
    if (output.Pass > 0) {
        engine.ApplyOption("pass", std::to_string(output.Pass));
        ApplyIfSet(engine, "passlogfile", output.PassLogFile);
    }
}

// Extra streams asked for by "newaudio", "newvideo" and "newsubtitle" lines, each with its own codec,
// preset, size and filters.
void AddExtraStreams(TranscoderBase& engine, const OutputOptions& output, StreamOptionList& options)
{
    static const std::map<std::string, std::vector<std::string>> kStreamOptions = {
        {"newaudio", {"acodec", "apre"}},
        {"newvideo", {"vcodec", "vpre", "s", "vf"}},
        {"newsubtitle", {"scodec", "spre"}},
    };
    for (const OptionLine& line : ParseOptionText(output.ExtOptions)) {
        auto streamOptions = kStreamOptions.find(line.Name);
        if (streamOptions == kStreamOptions.end())
            continue;
        for (const std::string& name : streamOptions->second)
            ApplyIfSet(engine, name, options.Take(name));
        // The options are applied before the stream line itself, so they are in the settings when
        // NewStream adds the stream to the last output.
        engine.ApplyOption(line.Name, line.Value);
    }
}
} // namespace

void ApplyOptionText(TranscoderBase& engine, const std::string& text, bool forInput)
{
    for (const OptionLine& line : ParseOptionText(text)) {
        // These are handled per output by SetUpTaskOutput and AddExtraStreams.
        if (IsOneOf(line.Name,
                    {"newvideo", "newaudio", "newsubtitle", "apre", "vpre", "spre", "vfilters", "vf"}))
            continue;
        // For an output, codecs and size come from the StreamOptionList defaults instead, so the
        // record can override the text.
        if (!forInput && IsOneOf(line.Name, {"acodec", "vcodec", "scodec", "s"}))
            continue;
        engine.ApplyOption(line.Name, line.Value);
    }
}

Result SetUpTaskInput(TranscoderBase& engine, InputOptions& input, const std::string& fileName)
{
    try {
        engine.Reset();
        engine.Settings().Verbose = 1;
        if (input.FileName.empty())
            input.FileName = fileName;
        // Option text first, record fields after, so the fields win.
        ApplyOptionText(engine, input.ExtOptions, true);
        ApplyIfSet(engine, "f", input.FileFormat);
        if (input.StartTime != kNoTimestamp)
            engine.Settings().StartTime = input.StartTime;
        if (input.ProgramID >= 0)
            engine.Settings().ProgramID = input.ProgramID;
        if (!engine.OpenInput(input.FileName))
            return Result::Failure(engine.LastError());
        if (!input.SubtitleFile.empty()) {
            // Its cues count from the video's start, so it is read from the same start time.
            if (input.StartTime != kNoTimestamp)
                engine.Settings().StartTime = input.StartTime;
            // Only that file's text is decoded: the source's own subtitle streams are left out.
            if (!input.SubtitleCharset.empty() &&
                !SetDefaultOption(engine.OptionStore(), "sub_charenc", input.SubtitleCharset))
                return Result::Failure("Unknown character encoding: " + input.SubtitleCharset);
            if (!engine.OpenInput(input.SubtitleFile))
                return Result::Failure(engine.LastError());
        }
        return {};
    } catch (const std::exception& failure) {
        return Result::Failure(failure.what());
    }
}

Result SetUpTaskOutput(TranscoderBase& engine, OutputOptions& output, const std::string& fileName)
{
    try {
        if (output.FileName.empty())
            output.FileName = fileName;
        StreamOptionList options(output);
        // Target 1 to 3 names VCD, SVCD or DVD; it runs first so that everything after can
        // override its values. A default standard of 1 means PAL, anything else NTSC.
        if (output.Target >= 1 && output.Target <= 3) {
            static const std::array<const char*, 3> kTargets = {"vcd", "svcd", "dvd"};
            engine.SetTarget(kTargets[static_cast<std::size_t>(output.Target - 1)],
                             TargetNorm(output.TVStandard), output.DefaultTVStandard == 1 ? "pal" : "ntsc");
        }
        // The codecs and presets use each name's default: the record field, else the first value
        // in the text.
        for (const char* codec : {"acodec", "vcodec", "scodec"})
            ApplyIfSet(engine, codec, options.Default(codec));
        for (const char* preset : {"apre", "vpre", "spre"})
            engine.LoadPreset(preset, options.Default(preset));
        ApplyOptionText(engine, output.ExtOptions, false);
        ApplyOutputFields(engine, output);
        // Frame size and filters come after all other fields; "vf" is applied under the "vfilters"
        // name, which the vocabulary maps to the same setting.
        ApplyIfSet(engine, "s", options.Default("s"));
        ApplyIfSet(engine, "vfilters", options.Default("vf"));
        if (engine.OpenOutput(output.FileName, output.Join) < 0) {
            // The record, including a file name filled in above, returns to its initial values.
            output = OutputOptions{};
            return Result::Failure(engine.LastError());
        }
        // Extra streams need an open output: NewStream throws when none exists and adds to the
        // last one.
        AddExtraStreams(engine, output, options);
        return {};
    } catch (const std::exception& failure) {
        output = OutputOptions{};
        return Result::Failure(failure.what());
    }
}

} // namespace varno
