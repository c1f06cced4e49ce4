// Creating a task's output: the container format, its streams, metadata and the file itself.
#include "engine/transcode/transcoder.h"
#include "media/error_text.h"
#include "media/file_names.h"
#include "media/option_store.h"
#include "media/text_printf.h"
#include "media/unicode_io.h"

#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace varno {

namespace {
// Whether any stream of the inputs (only the first one when joining) has `type`.
bool InputsHave(const std::vector<InputContainer>& inputs, AVMediaType type, bool join)
{
    // When joining, only the first input is checked.
    for (std::size_t file = 0; file < inputs.size() && (!join || file == 0); ++file) {
        const AVFormatContext* context = inputs[file].Context.get();
        for (unsigned stream = 0; stream < context->nb_streams; ++stream) {
            if (context->streams[stream]->codecpar->codec_type == type)
                return true;
        }
    }
    return false;
}
} // namespace

// Returns the new number of outputs, which is this output's index plus 1, or -1 with the last
// error set.
int Transcoder::OpenOutput(const std::string& fileName, bool join)
{
    EngineSettings& settings = Settings();
    // Once any output is joined, no further output can be opened.
    for (const OutputContainer& earlier : outputs_) {
        if (earlier.Joined) {
            SetLastError("Cannot join more than one output file.");
            return -1;
        }
    }
    if (static_cast<int>(outputs_.size()) >= kMaxFiles) {
        SetLastError(FormatText("max output files %d reached", kMaxFiles));
        return -1;
    }
    FormatContextPtr owned(avformat_alloc_context());
    AVFormatContext* context = owned.get();
    if (!context) {
        SetLastError("avformat_alloc_context failed");
        return -1;
    }
    const std::string libraryName = LibraryFileName(fileName);
    const AVOutputFormat* format = nullptr;
    if (!settings.ForcedFormat.empty()) {
        // A forced format is cleared only when it is found.
        format = av_guess_format(settings.ForcedFormat.c_str(), nullptr, nullptr);
        if (!format) {
            SetLastError(FormatText("Requested output format '%s' is not a suitable output format",
                                    settings.ForcedFormat.c_str()));
            return -1;
        }
        settings.ForcedFormat.clear();
    } else {
        // Without a forced format, the format is guessed from the file name.
        format = av_guess_format(nullptr, fileName.c_str(), nullptr);
        if (!format) {
            SetLastError(FormatText("Unable to find a suitable output format for '%s'", fileName.c_str()));
            return -1;
        }
    }
    context->oformat = format;
    // The name stored in the context is capped at 1023 characters.
    context->url = av_strdup(libraryName.substr(0, 1023).c_str());

    // The output joins the list now so that stream creation finds it; every failure below takes it out.
    const int outputIndex = static_cast<int>(outputs_.size());
    OutputContainer output;
    output.Context = std::move(owned);
    output.FileName = fileName;
    output.Joined = join;
    outputs_.push_back(std::move(output));
    // Streams added after this point are removed again on failure.
    const std::size_t entriesBefore = outputEntries_.size();
    auto fail = [&](std::string text) {
        SetLastError(std::move(text));
        outputEntries_.erase(outputEntries_.begin() + static_cast<std::ptrdiff_t>(entriesBefore),
                             outputEntries_.end());
        outputs_.pop_back(); // closes the file when it was opened
        return -1;
    };

    // A stream type is wanted when it is copied, named, or given a default codec by the container.
    bool useVideo =
        settings.VideoStreamCopy || format->video_codec != AV_CODEC_ID_NONE || settings.VideoCodecName;
    bool useAudio =
        settings.AudioStreamCopy || format->audio_codec != AV_CODEC_ID_NONE || settings.AudioCodecName;
    bool useSubtitle = settings.SubtitleStreamCopy || format->subtitle_codec != AV_CODEC_ID_NONE ||
                       settings.SubtitleCodecName;
    // With inputs, a type must also occur in them; with no inputs, the settings and the container
    // alone decide.
    if (!inputs_.empty()) {
        useVideo = useVideo && InputsHave(inputs_, AVMEDIA_TYPE_VIDEO, join);
        useAudio = useAudio && InputsHave(inputs_, AVMEDIA_TYPE_AUDIO, join);
        useSubtitle = useSubtitle && InputsHave(inputs_, AVMEDIA_TYPE_SUBTITLE, join);
    }
    useAudio = useAudio && !settings.AudioDisable;
    useVideo = useVideo && !settings.VideoDisable;
    const std::pair<bool, std::pair<void (Transcoder::*)(int), const char*>> creations[] = {
        {useVideo, {&Transcoder::NewVideoStream, "new_video_stream fail: %s"}},
        {useAudio, {&Transcoder::NewAudioStream, "new_audio_stream fail: %s"}},
        {useSubtitle && !settings.SubtitleDisable,
         {&Transcoder::NewSubtitleStream, "new_subtitle_stream fail: %s"}},
    };
    // Streams are created in the order video, audio, subtitle; a thrown error ends the open, with
    // its message put into the template.
    for (const auto& [wanted, creation] : creations) {
        if (!wanted)
            continue;
        try {
            (this->*creation.first)(outputIndex);
        } catch (const std::exception& failure) {
            return fail(FormatText(creation.second, failure.what()));
        }
    }

    // Later pairs of the same key replace earlier ones.
    for (auto pair = settings.Metadata.rbegin(); pair != settings.Metadata.rend(); ++pair)
        av_dict_set(&context->metadata, pair->first.c_str(), pair->second.c_str(), AV_DICT_DONT_OVERWRITE);
    // Metadata is consumed by this output.
    settings.Metadata.clear();
    // The timestamp in seconds becomes a UTC ISO 8601 time with zero microseconds; because
    // existing keys are not overwritten, an explicit creation_time set above wins.
    if (settings.RecordingTimestamp != 0) {
        char when[32];
        const std::time_t moment = static_cast<std::time_t>(settings.RecordingTimestamp);
        std::tm utc{};
        gmtime_r(&moment, &utc);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
        av_dict_set(&context->metadata, "creation_time", when, AV_DICT_DONT_OVERWRITE);
    }

    // A format that needs a numbered name rejects a name without a number pattern.
    if ((format->flags & AVFMT_NEEDNUMBER) && !av_filename_number_test(fileName.c_str()))
        return fail(FormatErrorText(fileName, AVERROR(EINVAL)));
    // Formats that write no file of their own open nothing.
    if (!(format->flags & AVFMT_NOFILE)) {
        const int opened = OpenOutputFile(&context->pb, fileName, AVIO_FLAG_WRITE, nullptr);
        if (opened < 0)
            return fail(FormatErrorText(fileName, opened));
    }
    // The delay in seconds becomes microseconds: 0.7 gives 700,000.
    context->max_delay = static_cast<int>(settings.MuxMaxDelay * AV_TIME_BASE);
    context->flags |= AVFMT_FLAG_NONBLOCK;
    ApplyOptions(OptionStore(), context, OptionStore().FormatOptions.get(), AV_OPT_FLAG_ENCODING_PARAM);
    // The stream id map is cleared so the next output starts without ids.
    settings.StreamIdMap.fill(0);
    outputNames_.push_back(fileName);
    return static_cast<int>(outputs_.size());
}

} // namespace varno
