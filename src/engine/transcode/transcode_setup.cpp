// The first phase of a conversion: connecting every output stream to its source, preparing copies
// and encoders, opening codecs, copying metadata and chapters, writing the headers.
#include "engine/transcode/container_codecs.h"
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"
#include "engine/video/pass_two_least_rate.h"
#include "media/codec_lock.h"
#include "media/error_text.h"
#include "media/media_names.h"
#include "media/option_store.h"
#include "media/read_whole_file.h"
#include "media/text_printf.h"

#include <cctype>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
// An output with an encoder reports the encoder's media type. A stream copy has no encoder, so it
// reports the type stored in its stream's parameters.
int MediaType(const OutputEntry& output)
{
    return output.Encoder ? output.Encoder->codec_type : output.Stream->codecpar->codec_type;
}

// The frames the probe would have analysed: the container's count when it has one, else the duration.
std::int64_t AnalysedFrames(const AVStream& stream)
{
    // A container frame count above zero wins. Otherwise the duration, rescaled to milliseconds,
    // is the score: a 10 s stream with no count scores 10000. With neither, the score is 0. Setup
    // compares these scores against each other as plain numbers.
    if (stream.nb_frames > 0)
        return stream.nb_frames;
    return stream.duration != AV_NOPTS_VALUE ? av_rescale_q(stream.duration, stream.time_base, {1, 1000}) : 0;
}

// The container as users call it: by the output's extension ("MP4", "MKV", "WebM", "MPEG-TS").
std::string ContainerLabel(const OutputContainer& container)
{
    const std::string& name = container.FileName;
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // The extension is taken only when the last dot comes after the last slash. "/out.dir/clip"
    // has no extension, so the muxer's short name is used instead.
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                          ? std::string(container.Context->oformat->name)
                          : name.substr(dot + 1);
    // The label is uppercased, then two labels get their usual spelling: "movie.webm" gives
    // "WebM", "a.ts" gives "MPEG-TS", and "x.mkv" gives "MKV".
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == "WEBM")
        return "WebM";
    if (ext == "TS")
        return "MPEG-TS";
    return ext;
}
} // namespace

// Runs these phases in order: reset the per-stream state, validate outputs and maps, bind each
// output to an input stream, prepare copies or encoders, open decoders and then encoders, reset
// the timing state, copy metadata and chapters, then write the headers. Any failure throws
// FFmpegException, and nothing is written before the headers.
void Transcoder::Setup()
{
    const EngineSettings& settings = Settings();
    for (InputEntry& entry : inputEntries_) {
        // Every entry starts as unclaimed. An output claims an entry during binding below, and the
        // automatic search first looks only at entries still unclaimed, so streams are spread over
        // outputs while unclaimed ones remain.
        entry.Discard = true;
        entry.DecodingNeeded = false;
        entry.AtStart = true;
        entry.PastRecordingTime = false;
        entry.MultipleFramesWarned = false;
        // With rate emulation, each entry's wall-clock start is taken here, before any decoder or
        // encoder opens.
        if (settings.RateEmu)
            entry.WallStart = av_gettime_relative();
    }
    for (InputContainer& input : inputs_) {
        input.EndOfInput = false;
        input.NoPacketNow = false;
    }

    // An output file with no streams is dumped for the user and rejected before any binding
    // starts.
    for (std::size_t file = 0; file < outputs_.size(); ++file) {
        if (outputs_[file].Entries.empty()) {
            av_dump_format(outputs_[file].Context.get(), static_cast<int>(file),
                           outputs_[file].FileName.c_str(), 1);
            throw FFmpegException(
                FormatText("Output file #%d does not contain any stream", static_cast<int>(file)));
        }
    }
    const auto& maps = settings.StreamMaps;
    if (!maps.empty()) {
        // Maps pair with output entries by index, one map per output. Every map, including its
        // sync stream, is checked before any output is bound.
        if (maps.size() != outputEntries_.size())
            throw FFmpegException("Number of stream maps must match number of output streams");
        for (const StreamMap& map : maps) {
            // The lambda accepts a file index within the input count and a stream index below that
            // file's stream count. Negative indices fail both checks.
            auto exists = [&](int file, int stream) {
                return file >= 0 && file < InputFileCount() && stream >= 0 &&
                       stream < static_cast<int>(inputs_[static_cast<std::size_t>(file)].Context->nb_streams);
            };
            if (!exists(map.FileIndex, map.StreamIndex))
                throw FFmpegException(
                    FormatText("Could not find input stream #%d.%d", map.FileIndex, map.StreamIndex));
            if (!exists(map.SyncFileIndex, map.SyncStreamIndex)) {
                throw FFmpegException(
                    FormatText("Could not find sync stream #%d.%d", map.SyncFileIndex, map.SyncStreamIndex));
            }
        }
    }

    for (std::size_t index = 0; index < outputEntries_.size(); ++index) {
        OutputEntry& output = outputEntries_[index];
        const int type = MediaType(output);
        if (!maps.empty()) {
            const StreamMap& map = maps[index];
            // The global entry index is the file's FirstEntry plus the stream index. A file whose
            // FirstEntry is 3, with stream 1, gives entry 4.
            output.Source = inputs_[static_cast<std::size_t>(map.FileIndex)].FirstEntry + map.StreamIndex;
            output.Sync =
                inputs_[static_cast<std::size_t>(map.SyncFileIndex)].FirstEntry + map.SyncStreamIndex;
            const int sourceType =
                inputEntries_[static_cast<std::size_t>(output.Source)].Stream->codecpar->codec_type;
            // A map may only join streams of the same media type; a video input mapped to an audio
            // output throws here.
            if (sourceType != type) {
                av_dump_format(outputs_[static_cast<std::size_t>(output.FileIndex)].Context.get(),
                               output.FileIndex,
                               outputs_[static_cast<std::size_t>(output.FileIndex)].FileName.c_str(), 1);
                throw FFmpegException(FormatText("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)",
                                                 map.FileIndex, map.StreamIndex,
                                                 MediaTypeName(sourceType).c_str(), output.FileIndex,
                                                 output.Index, MediaTypeName(type).c_str()));
            }
        } else {
            int best = -1;
            const int chosen = settings.SubtitleSourceStream;
            const auto file = static_cast<std::size_t>(settings.SubtitleSourceInput);
            // The chosen subtitle source is used only for a subtitle output, and only when the
            // stream index is non-negative, the file index is in range and that stream really is a
            // subtitle stream. A negative file index becomes a huge value after the size_t cast
            // and fails the range check.
            if (type == AVMEDIA_TYPE_SUBTITLE && chosen >= 0 && file < inputs_.size() &&
                chosen < static_cast<int>(inputs_[file].Context->nb_streams) &&
                inputs_[file].Context->streams[chosen]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
                best = inputs_[file].FirstEntry + chosen;
            const bool given = best >= 0;
            // This search runs only without a chosen source. Among unclaimed, not fully discarded
            // streams of the right type, it keeps the one with the largest AnalysedFrames score.
            // The comparison is strict, so on a tie the earlier entry stays.
            for (std::size_t candidate = 0; !given && candidate < inputEntries_.size(); ++candidate) {
                const InputEntry& entry = inputEntries_[candidate];
                if (!entry.Discard || entry.Stream->discard == AVDISCARD_ALL ||
                    entry.Stream->codecpar->codec_type != type)
                    continue;
                if (best < 0 || AnalysedFrames(*entry.Stream) >
                                    AnalysedFrames(*inputEntries_[static_cast<std::size_t>(best)].Stream))
                    best = static_cast<int>(candidate);
            }
            if (best < 0) {
                // The fallback also accepts streams already claimed by another output. It
                // overwrites best on each match, so the last matching entry in the list wins.
                for (std::size_t candidate = 0; candidate < inputEntries_.size(); ++candidate) {
                    const InputEntry& entry = inputEntries_[candidate];
                    if (entry.Stream->discard != AVDISCARD_ALL && entry.Stream->codecpar->codec_type == type)
                        best = static_cast<int>(candidate);
                }
            }
            // No stream of the needed type exists anywhere, so the output is dumped and the error
            // names its type.
            if (best < 0) {
                av_dump_format(outputs_[static_cast<std::size_t>(output.FileIndex)].Context.get(),
                               output.FileIndex,
                               outputs_[static_cast<std::size_t>(output.FileIndex)].FileName.c_str(), 1);
                throw FFmpegException(
                    FormatText("Could not find input stream matching output stream #%d.%d (%s)",
                               output.FileIndex, output.Index, MediaTypeName(type).c_str()));
            }
            output.Source = best;
            // Automatic binding syncs a stream to itself; only an explicit map can set a different
            // sync stream.
            output.Sync = best;
        }
        // Claiming the source here hides it from later automatic searches, and it also keeps it
        // from being discarded when reading.
        inputEntries_[static_cast<std::size_t>(output.Source)].Discard = false;
    }

    for (OutputEntry& output : outputEntries_) {
        InputEntry& input = inputEntries_[static_cast<std::size_t>(output.Source)];
        // Source tags are merged without overwriting keys already set on the output stream. The
        // disposition is replaced outright.
        av_dict_copy(&output.Stream->metadata, input.Stream->metadata, AV_DICT_DONT_OVERWRITE);
        output.Stream->disposition = input.Stream->disposition;
        // The copy or encode preparation runs before any codec opens; PrepareEncoding decides
        // which inputs need decoders.
        if (output.Copy)
            PrepareCopy(output, input);
        else
            PrepareEncoding(output, input);
    }
    // Decoders open first: a subtitle encoder starts from the style header its source decoder made.
    OpenDecoders();
    // Encoders open only after every decoder is open, and after every output has been prepared.
    OpenEncoders();

    for (InputEntry& entry : inputEntries_) {
        entry.Pts = 0;
        // A video decoder that reorders B-frames starts with a negative pts of has_b_frames frame
        // durations in microseconds. At 25 fps with has_b_frames 2 that is -2e6/25 = -80000.
        // Entries without a decoder or a known average rate start at 0.
        if (entry.Decoder && entry.Stream->avg_frame_rate.num) {
            entry.Pts =
                -std::llround(entry.Decoder->has_b_frames * 1e6 / av_q2d(entry.Stream->avg_frame_rate));
        }
        entry.NextPts = AV_NOPTS_VALUE;
        entry.LastPictureTime = AV_NOPTS_VALUE;
        entry.LastPictureTimed = true;
        entry.LongestPictureSpan = 0;
        entry.AtStart = true;
    }

    for (const MetadataMap& map : settings.MetaDataMaps) {
        // Metadata maps are checked one by one. A bad index dumps the mapping, logs the error and
        // throws; maps listed before it have already been copied.
        if (map.OutputFile < 0 || map.OutputFile >= OutputFileCount()) {
            DumpMapping();
            const std::string text = FormatText("Invalid output file index %d map_meta_data(%d,%d)",
                                                map.OutputFile, map.OutputFile, map.InputFile);
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        if (map.InputFile < 0 || map.InputFile >= InputFileCount()) {
            DumpMapping();
            const std::string text = FormatText("Invalid input file index %d map_meta_data(%d,%d)",
                                                map.InputFile, map.OutputFile, map.InputFile);
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        // Because keys are never overwritten, the first map that targets an output wins for any
        // key several inputs share.
        av_dict_copy(&outputs_[static_cast<std::size_t>(map.OutputFile)].Context->metadata,
                     inputs_[static_cast<std::size_t>(map.InputFile)].Context->metadata,
                     AV_DICT_DONT_OVERWRITE);
    }

    // Chapters that fall inside the part of the input that is converted.
    const std::int64_t windowStart = settings.StartTime;
    // An unlimited recording time keeps the end at INT64_MAX, so StartTime + INT64_MAX never
    // overflows. Start 10 s with recording 60 s gives an end of 70,000,000 µs.
    const std::int64_t windowEnd =
        settings.RecordingTime == INT64_MAX ? INT64_MAX : settings.StartTime + settings.RecordingTime;
    // Every input's chapters are offered to every output file.
    for (const InputContainer& input : inputs_) {
        for (OutputContainer& output : outputs_) {
            for (unsigned index = 0; index < input.Context->nb_chapters; ++index) {
                const AVChapter* chapter = input.Context->chapters[index];
                // The input's timestamp offset and both window limits are moved from microseconds
                // into the chapter's own time base. Chapters are then compared after being shifted
                // by that offset.
                const std::int64_t offset = av_rescale_q(input.TsOffset, AV_TIME_BASE_Q, chapter->time_base);
                const std::int64_t startLimit = av_rescale_q(windowStart, AV_TIME_BASE_Q, chapter->time_base);
                const std::int64_t endLimit =
                    windowEnd == INT64_MAX ? INT64_MAX
                                           : av_rescale_q(windowEnd, AV_TIME_BASE_Q, chapter->time_base);
                // A chapter that ends before the window is skipped. The first chapter that starts
                // after the window stops this input's chapters altogether; the chapters after it
                // are not examined.
                if (chapter->end + offset < startLimit)
                    continue;
                if (chapter->start + offset > endLimit)
                    break;
                // The array grows by one entry. It is stored in the context before the chapter is
                // allocated, so on any later failure it stays owned by the context.
                auto** chapters = static_cast<AVChapter**>(av_realloc_array(
                    output.Context->chapters, output.Context->nb_chapters + 1, sizeof(AVChapter*)));
                if (!chapters)
                    throw FFmpegException("av_realloc fail");
                output.Context->chapters = chapters;
                auto* copy = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
                if (!copy)
                    throw FFmpegException("av_mallocz fail");
                copy->id = chapter->id;
                copy->time_base = chapter->time_base;
                // Chapters are shifted so the output starts at the window start, then clipped to
                // the window. In a 1/1000 time base with offset 0 and window 10–70 s, a chapter
                // 5000–20000 becomes 0–10000.
                copy->start = std::max<std::int64_t>(0, chapter->start + offset - startLimit);
                copy->end = std::min(endLimit - startLimit, chapter->end + offset - startLimit);
                av_dict_copy(&copy->metadata, chapter->metadata, 0);
                // The count rises only after the pointer is stored, so the context never counts an
                // empty slot.
                chapters[output.Context->nb_chapters++] = copy;
            }
        }
    }

    // Headers are written from the stream parameters that OpenEncoders and PrepareCopy filled in,
    // so every codec must already be open.
    WriteHeaders();
    DumpMapping();
    // The progress clock starts after the headers are written. The report clock is used when one
    // is set, so report times are measured on that clock.
    timerStart_ = av_gettime_relative();
    lastReport_ = ReportClock ? ReportClock() : timerStart_;
}

// Prepares a stream copy. Packets will pass through undecoded, so features that need decoded
// frames are refused. The source's parameters and time base are then taken over, with a codec tag
// chosen for the target container.
void Transcoder::PrepareCopy(OutputEntry& output, InputEntry& input)
{
    const AVCodecParameters& source = *input.Stream->codecpar;
    // Bounds extradata so that its size plus the input padding still fits in an int.
    if (source.extradata_size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        throw FFmpegException("icodec.extradata_size is invalid (too large)");
    const int type = source.codec_type;
    if (type == AVMEDIA_TYPE_VIDEO) {
        if (CustomHookRequested)
            throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
        if (!FrameHooks().empty())
            throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
        if (PreviewRequested)
            throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
    } else if (type == AVMEDIA_TYPE_AUDIO) {
        if (Settings().AudioVolume != kNeutralVolume)
            throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
    } else if (type != AVMEDIA_TYPE_SUBTITLE) {
        throw FFmpegException("invalid codec_type of output stream");
    }
    const OutputContainer& container = outputs_[static_cast<std::size_t>(output.FileIndex)];
    // A container that says it cannot hold the codec would fail at its header or, worse, write a file no
    // player opens; the user learns which stream stands in the way before anything is written.
    if (!ContainerTakes(*container.Context->oformat, source.codec_id))
        throw FFmpegException(FormatText(
            "Stream %d (%s %s) cannot go into %s", input.Stream->index, avcodec_get_name(source.codec_id),
            av_get_media_type_string(source.codec_type), ContainerLabel(container).c_str()));
    // The requested tag is read before avcodec_parameters_copy, which replaces the whole codecpar,
    // tag included. Without an explicit tag on the stream, the encoder context's tag is used if
    // there is a context.
    const std::uint32_t requestedTag = output.Stream->codecpar->codec_tag
                                           ? output.Stream->codecpar->codec_tag
                                           : (output.Encoder ? output.Encoder->codec_tag : 0);
    if (avcodec_parameters_copy(output.Stream->codecpar, &source) < 0)
        throw FFmpegException("av_mallocz fail");
    AVCodecParameters& copied = *output.Stream->codecpar;
    const AVOutputFormat* format = outputs_[static_cast<std::size_t>(output.FileIndex)].Context->oformat;
    // An explicit tag always wins. Otherwise, with a muxer tag table, the source tag is kept if
    // the table maps it back to the same codec or has no tag for this codec at all; else 0 lets
    // the muxer choose. Without a table the copied source tag stays.
    if (requestedTag) {
        copied.codec_tag = requestedTag;
    } else if (format->codec_tag) {
        unsigned int mapped = 0;
        const bool sameCodec = av_codec_get_id(format->codec_tag, source.codec_tag) == source.codec_id;
        const bool noTag = !av_codec_get_tag2(format->codec_tag, source.codec_id, &mapped);
        copied.codec_tag = sameCodec || noTag ? source.codec_tag : 0;
    }
    // block_align is cleared for AC-3 and for MP3 whose block_align is 1; any other MP3 keeps the
    // value.
    if (type == AVMEDIA_TYPE_AUDIO && ((source.codec_id == AV_CODEC_ID_MP3 && source.block_align == 1) ||
                                       source.codec_id == AV_CODEC_ID_AC3))
        copied.block_align = 0;
    // The input's sample aspect ratio is used only when the output stream has none of its own.
    if (type == AVMEDIA_TYPE_VIDEO && output.Stream->sample_aspect_ratio.num == 0)
        output.Stream->sample_aspect_ratio = input.Stream->sample_aspect_ratio;
    // Packets keep their timestamps, so the output stream takes the input's time base.
    output.Stream->time_base = input.Stream->time_base;
    output.EncodingNeeded = false;
}

// Sets up an encoded output: video gets crop bands, a derived frame size, filters and picture
// subtitles. The source is marked for decoding, and the two-pass log is bound when a pass flag is
// set. Media types other than video, audio and subtitle throw.
void Transcoder::PrepareEncoding(OutputEntry& output, InputEntry& input)
{
    AVCodecContext& encoder = *output.Encoder;
    const AVCodecParameters& source = *input.Stream->codecpar;
    const EngineSettings& settings = Settings();
    if (encoder.codec_type == AVMEDIA_TYPE_VIDEO) {
        if (encoder.pix_fmt == AV_PIX_FMT_NONE)
            throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
        output.CropTop = settings.FrameTopBand;
        output.CropBottom = settings.FrameBottomBand;
        output.CropLeft = settings.FrameLeftBand;
        output.CropRight = settings.FrameRightBand;
        // The size is derived only when the encoder has none. A 1920x1080 source cropped by 8 on
        // the left and 8 on the right gives 1904x1080.
        if (encoder.width <= 0 || encoder.height <= 0) {
            encoder.width = source.width - output.CropLeft - output.CropRight;
            encoder.height = source.height - output.CropTop - output.CropBottom;
        }
        // Zero clears any raw sample depth already set on the encoder context.
        encoder.bits_per_raw_sample = 0;
        if (!settings.VideoFilters.empty())
            ConfigureFilters(output, input);
        if (!settings.PictureSubtitleFile.empty())
            output.Subtitles = std::make_unique<PictureSubtitles>(settings.PictureSubtitleFile,
                                                                  settings.PictureSubtitleStream);
    } else if (encoder.codec_type != AVMEDIA_TYPE_AUDIO && encoder.codec_type != AVMEDIA_TYPE_SUBTITLE) {
        throw FFmpegException("invalid codec_type of output stream");
    }
    input.DecodingNeeded = true;
    output.EncodingNeeded = true;

    // When both pass flags are set, pass 1 takes precedence and the log is opened for writing.
    if (encoder.flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)) {
        const std::string prefix = settings.PassLogFileName.empty() ? "varno2pass" : settings.PassLogFileName;
        // The log name uses the output's position in outputEntries_, found by pointer difference,
        // so output must be an element of that list. Prefix "varno2pass" at position 2 gives
        // "varno2pass-2.log", cut to at most 1023 characters.
        const int position = static_cast<int>(&output - outputEntries_.data());
        const std::string logName = FormatText("%s-%d.log", prefix.c_str(), position).substr(0, 1023);
        output.PassLogName = logName;
        if (encoder.flags & AV_CODEC_FLAG_PASS1) {
            output.PassLog.reset(std::fopen(logName.c_str(), "wb"));
            if (!output.PassLog)
                throw FFmpegException(
                    FormatText("Cannot write log file %s for pass-1 encoding", logName.c_str()));
        } else {
            char* statistics = nullptr;
            std::int64_t size = 0;
            const int read = ReadWholeFile(logName, &statistics, &size);
            // The buffer is taken into PassStatistics before the result is checked, so it is owned
            // on every path. stats_in then points into it, so PassStatistics must live as long as
            // the encoder.
            output.PassStatistics.reset(statistics);
            if (read == AVERROR(ENOMEM)) {
                throw FFmpegException(FormatText(
                    "Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding",
                    logName.c_str()));
            }
            if (read < 0) {
                throw FFmpegException(FormatText(
                    "Cannot read file: Error reading log file \"%s\" for pass-2 encoding", logName.c_str()));
            }
            encoder.stats_in = output.PassStatistics.get();
        }
    }
}

// Opens every output that needs encoding, then builds each output's bitstream filter chain. The
// stream's parameters are taken from the opened encoder, or from the last filter's output when
// there are filters. Copies skip the encoder part but still get filters.
void Transcoder::OpenEncoders()
{
    for (OutputEntry& output : outputEntries_) {
        if (!output.EncodingNeeded)
            continue;
        AVCodecContext* encoder = output.Encoder.get();
        // A codec chosen for the output wins; otherwise the default encoder for the codec id is
        // looked up.
        const AVCodec* codec = output.Codec ? output.Codec : avcodec_find_encoder(encoder->codec_id);
        const std::string kind = MediaTypeName(encoder->codec_type);
        if (!codec) {
            DumpMapping();
            const std::string text =
                FormatText("Encoder (codec id %d) not found for output stream #%d.%d (%s)", encoder->codec_id,
                           output.FileIndex, output.Index, kind.c_str());
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        const AVCodecContext* decoder = inputEntries_[static_cast<std::size_t>(output.Source)].Decoder.get();
        if (encoder->codec_type == AVMEDIA_TYPE_SUBTITLE && decoder && decoder->subtitle_header &&
            !encoder->subtitle_header) {
            // A subtitle encoder without a style header gets a copy of its decoder's header. The
            // buffer has one extra zeroed byte, so the header ends in a NUL. If the allocation
            // fails, the encoder simply has no header.
            encoder->subtitle_header =
                static_cast<std::uint8_t*>(av_mallocz(decoder->subtitle_header_size + 1));
            if (encoder->subtitle_header) {
                std::copy_n(decoder->subtitle_header, decoder->subtitle_header_size,
                            encoder->subtitle_header);
                encoder->subtitle_header_size = decoder->subtitle_header_size;
            }
        }
        if (encoder->codec_type == AVMEDIA_TYPE_SUBTITLE)
            encoder->time_base = AV_TIME_BASE_Q;
        AVDictionary* privateOptions = nullptr;
        ApplyPrivateOptions(OptionStore(), codec->priv_class, &privateOptions);
        // Encoders that keep their statistics themselves (rather than through stats_out and stats_in)
        // are told the file by name.
        if (!output.PassLogName.empty() && codec->priv_class &&
            av_opt_find(const_cast<AVClass**>(&codec->priv_class), "stats", nullptr, 0,
                        AV_OPT_SEARCH_FAKE_OBJ))
            av_dict_set(&privateOptions, "stats", output.PassLogName.c_str(), 0);
        // A refusal frees the options before throwing, since the throw skips the free done after
        // avcodec_open2.
        if (const std::optional<std::string> refusal = PassTwoRateRefusal(*encoder, *codec, privateOptions)) {
            av_dict_free(&privateOptions);
            LogText(LogLevel::Error, *refusal);
            throw FFmpegException(*refusal);
        }
        // As many threads as the library finds useful for this machine.
        encoder->thread_count = 0;
        int opened = 0;
        {
            // Opening runs under the shared codec lock; decoders open and contexts are freed under
            // the same lock.
            std::lock_guard lock(CodecLock());
            opened = avcodec_open2(encoder, codec, &privateOptions);
        }
        // Whatever options the encoder did not consume are freed here, whether or not the open
        // succeeded.
        av_dict_free(&privateOptions);
        if (opened < 0) {
            DumpMapping();
            const std::string text = FormatText("Error while opening encoder for output stream #%d.%d (%s) - "
                                                "maybe incorrect parameters such as "
                                                "bit_rate, rate, width or height. Please check error log "
                                                "message to find out more detail information.",
                                                output.FileIndex, output.Index, kind.c_str());
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        // The parameters are copied back after opening, so extradata and the time base the encoder
        // settled on reach the muxer.
        avcodec_parameters_from_context(output.Stream->codecpar, encoder);
        output.Stream->time_base = encoder->time_base;
        // Each encoder's extradata size is added to the global header bytes reported in the
        // totals.
        totals_.GlobalHeaderBytes += encoder->extradata_size;
    }
    for (OutputEntry& output : outputEntries_) {
        for (const std::string& name : output.FilterNames) {
            const AVBitStreamFilter* filter = av_bsf_get_by_name(name.c_str());
            AVBSFContext* allocated = nullptr;
            // Both a name the library does not know and a failed allocation report as an unknown
            // filter.
            if (!filter || av_bsf_alloc(filter, &allocated) < 0)
                throw FFmpegException("Unknown bitstream filter " + name);
            BitstreamFilterPtr context(allocated);
            const AVCodecParameters* in =
                output.Filters.empty() ? output.Stream->codecpar : output.Filters.back()->par_out;
            avcodec_parameters_copy(context->par_in, in);
            context->time_base_in = output.Stream->time_base;
            // The context is already held by BitstreamFilterPtr, so a failed init frees it as the
            // throw unwinds.
            if (av_bsf_init(context.get()) < 0)
                throw FFmpegException("Unknown bitstream filter " + name);
            output.Filters.push_back(std::move(context));
        }
        // The last filter's output becomes the stream's parameters, so the muxer sees what the
        // chain produces.
        if (!output.Filters.empty())
            avcodec_parameters_copy(output.Stream->codecpar, output.Filters.back()->par_out);
    }
}

// Opens a decoder for each input entry marked for decoding during preparation. Entries that are
// only copied keep no decoder.
void Transcoder::OpenDecoders()
{
    for (InputEntry& input : inputEntries_) {
        if (!input.DecodingNeeded)
            continue;
        const AVCodecParameters& parameters = *input.Stream->codecpar;
        const AVCodec* codec =
            input.ForcedDecoder ? input.ForcedDecoder : avcodec_find_decoder(parameters.codec_id);
        const std::string kind = MediaTypeName(parameters.codec_type);
        if (!codec) {
            DumpMapping();
            const std::string text =
                FormatText("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                           parameters.codec_id, input.FileIndex, input.StreamIndex, kind.c_str());
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        input.Decoder.reset(avcodec_alloc_context3(codec));
        // A failed allocation is given the same negative result as a failed parameter copy, so one
        // error path below covers allocation, copy and open failures.
        int opened = input.Decoder ? avcodec_parameters_to_context(input.Decoder.get(), &parameters) : -1;
        if (opened >= 0) {
            input.Decoder->pkt_timebase = input.Stream->time_base;
            const int type = parameters.codec_type;
            // The option filter flags pick the video or audio class; every other media type is
            // treated as subtitle.
            const int flags =
                AV_OPT_FLAG_DECODING_PARAM | (type == AVMEDIA_TYPE_VIDEO   ? AV_OPT_FLAG_VIDEO_PARAM
                                              : type == AVMEDIA_TYPE_AUDIO ? AV_OPT_FLAG_AUDIO_PARAM
                                                                           : AV_OPT_FLAG_SUBTITLE_PARAM);
            // Stored options are applied only for a type within the store's per-type tables, so an
            // unknown (negative) type gets none.
            if (type >= 0 && type < kOptionMediaTypes)
                ApplyOptions(OptionStore(), input.Decoder.get(), OptionStore().CodecOptions[type].get(),
                             flags);
            input.Decoder->thread_count = 0;
            // The lock lasts until the end of this block, covering only avcodec_open2.
            std::lock_guard lock(CodecLock());
            opened = avcodec_open2(input.Decoder.get(), codec, nullptr);
        }
        if (opened < 0) {
            DumpMapping();
            const std::string text = FormatText("Error while opening decoder for input stream #%d.%d (%s)",
                                                input.FileIndex, input.StreamIndex, kind.c_str());
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
    }
}

// For each output file, collects the muxer's private options, adds preload and loop where the
// muxer declares them, and writes the header. It also checks the I/O error state and attaches a DV
// packet feeder when the container needs one.
void Transcoder::WriteHeaders()
{
    const EngineSettings& settings = Settings();
    for (std::size_t file = 0; file < outputs_.size(); ++file) {
        AVFormatContext* context = outputs_[file].Context.get();
        AVDictionary* options = nullptr;
        ApplyPrivateOptions(OptionStore(), context->oformat->priv_class, &options);
        const AVClass* muxer = context->oformat->priv_class;
        // The search runs on the muxer's class itself (a fake object), so options are set only for
        // muxers that declare them.
        auto knows = [&](const char* name) {
            const AVClass* owner = muxer;
            return muxer && av_opt_find2(&owner, name, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ, nullptr);
        };
        if (knows("preload"))
            av_dict_set_int(&options, "preload",
                            static_cast<std::int64_t>(settings.MuxPreload * AV_TIME_BASE), 0);
        // A negative loop count means none was given, and the muxer's default stays.
        if (settings.LoopOutput >= 0 && knows("loop"))
            av_dict_set_int(&options, "loop", settings.LoopOutput, 0);
        const int written = avformat_write_header(context, &options);
        av_dict_free(&options);
        if (written < 0) {
            DumpMapping();
            const std::string text =
                FormatText("Could not write header for output file #%d (incorrect codec parameters ?)",
                           static_cast<int>(file));
            LogText(LogLevel::Error, text);
            throw FFmpegException(text);
        }
        // The header call can succeed while the I/O context holds an error, so that error is
        // checked on its own.
        if (context->pb && context->pb->error < 0)
            throw FFmpegException(FormatErrorText(outputs_[file].FileName, context->pb->error));
        if (DvPacketFeeder::Needed(*context))
            outputs_[file].Feeder = std::make_unique<DvPacketFeeder>(*context);
    }
}

// Dumps every output format, then, unless verbose is negative, logs each bound output's source and
// any distinct sync stream. Outputs not yet bound (Source below 0) are skipped, so it can run
// before binding finishes.
void Transcoder::DumpMapping()
{
    for (std::size_t file = 0; file < outputs_.size(); ++file)
        av_dump_format(outputs_[file].Context.get(), static_cast<int>(file), outputs_[file].FileName.c_str(),
                       1);
    if (Settings().Verbose < 0)
        return;
    Log(LogLevel::Verbose, "Stream mapping:");
    for (const OutputEntry& output : outputEntries_) {
        if (output.Source < 0)
            continue;
        const InputEntry& source = inputEntries_[static_cast<std::size_t>(output.Source)];
        Log(LogLevel::Verbose, "  Stream #%d.%d -> #%d.%d (%s)", source.FileIndex, source.StreamIndex,
            output.FileIndex, output.Index, MediaTypeName(MediaType(output)).c_str());
        if (output.Sync >= 0 && output.Sync != output.Source) {
            const InputEntry& sync = inputEntries_[static_cast<std::size_t>(output.Sync)];
            Log(LogLevel::Verbose, " [sync #%d.%d (%s)]", sync.FileIndex, sync.StreamIndex,
                MediaTypeName(sync.Stream->codecpar->codec_type).c_str());
        }
    }
}

} // namespace varno
