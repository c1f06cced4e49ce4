// The packet loop of a conversion: choosing the input to read, timestamp fixes, the recording time,
// size and frame limits, and the end with flushing, trailers and the last report.
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"
#include "media/error_text.h"
#include "media/file_names.h"
#include "media/media_names.h"
#include "media/text_printf.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
// A packet is decoded before it is shown, so a decoding time far past its presentation time comes only from
// damage. Taken as the stream's clock it would make the video path fill the whole span with copies of one
// picture (hours of them for a time near the wrap-around); the packet keeps its presentation time instead.
void DropImpossibleDts(AVPacket& packet, AVRational timeBase, float thresholdSeconds)
{
    // Returns early unless both times are known and the decoding time lies after the presentation
    // time, since a decoding time at or before it is normal.
    if (packet.dts == AV_NOPTS_VALUE || packet.pts == AV_NOPTS_VALUE || packet.dts <= packet.pts)
        return;
    // The lead is measured in µs so it can be compared with the threshold in seconds. For example,
    // with a 1/90000 time base a lead of 1,080,000 ticks is 12 s, which passes a 10 s threshold
    // and loses its decoding time.
    const std::int64_t lead = av_rescale_q(packet.dts - packet.pts, timeBase, AV_TIME_BASE_Q);
    if (lead > static_cast<std::int64_t>(thresholdSeconds * AV_TIME_BASE))
        packet.dts = AV_NOPTS_VALUE;
}
} // namespace

// Sets up, builds one encoding path per output that encodes, then runs the packet loop.
// EndTranscoding runs on both the normal and the exception path, and the result is false only when
// a stop was requested.
bool Transcoder::Transcode()
{
    try {
        Setup();
        const EngineSettings& settings = Settings();
        // Rebuilt on every call, so a run without a stats file name drops the file of an earlier
        // run.
        statsFile_ =
            settings.VStatsFileName ? std::make_unique<VideoStatsFile>(*settings.VStatsFileName) : nullptr;
        preparation_ = std::make_unique<PicturePreparation>(
            settings.DoDeinterlace, onCustomHook, FrameHooks(),
            [this](LogLevel level, const std::string& text) { LogText(level, text); }, onPlanarHook);
        // Cleared here so each conversion counts quantisers from zero.
        qpHistogram_ = {};
        // Loops by index because the packet writer looks its output up by that index at each call
        // instead of holding a reference to the entry.
        for (std::size_t index = 0; index < outputEntries_.size(); ++index) {
            OutputEntry& output = outputEntries_[index];
            if (!output.EncodingNeeded)
                continue;
            const InputEntry& input = inputEntries_[static_cast<std::size_t>(output.Source)];
            const EngineLog log = [this](LogLevel level, const std::string& text) {
                LogText(level, text);
            };
            const PacketWriter write = [this, index](AVPacket& packet) {
                WriteFrame(outputEntries_[index], packet);
            };
            if (output.Encoder->codec_type == AVMEDIA_TYPE_AUDIO) {
                // Audio outputs get an AudioPath that shares totals_ and writes through
                // WriteFrame.
                AudioPathSettings audio;
                // Sound that starts late or has gaps is filled with silence where the format needs it.
                audio.SyncMethod = settings.AudioSyncMethod == 0 && SoundWithEveryPicture(output.FileIndex)
                                       ? 1
                                       : settings.AudioSyncMethod;
                // The remaining audio settings are copied straight from the engine settings.
                audio.DriftThreshold = settings.AudioDriftThreshold;
                audio.ExitOnError = settings.ExitOnError;
                audio.Verbose = settings.Verbose;
                output.Audio = std::make_unique<AudioPath>(output.Encoder.get(), output.Stream, audio, log,
                                                           write, totals_);
            } else if (output.Encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                const AVFormatContext* context =
                    outputs_[static_cast<std::size_t>(output.FileIndex)].Context.get();
                VideoPathSettings video;
                video.SyncMethod = settings.VideoSyncMethod;
                // Only the AVFMT_VARIABLE_FPS bit of the output format's flags is kept here.
                video.FormatAllowsVariableRate = context->oformat->flags & AVFMT_VARIABLE_FPS;
                // The picture limit for video, the same limit ChooseInputFile checks against the
                // path's frame count.
                video.MaxFrames = settings.MaxFrames[MediaKind::Video];
                video.CropTop = output.CropTop;
                video.CropBottom = output.CropBottom;
                video.CropLeft = output.CropLeft;
                video.CropRight = output.CropRight;
                video.ScalerFlags = ScalerFlags();
                video.SameQuality = settings.SameQuality;
                video.TopFieldFirst = settings.TopFieldFirst;
                video.MeThreshold = settings.MeThreshold;
                // This library has no output format that takes pictures instead of packets.
                video.RawPictureFormat = false;
                video.ExitOnError = settings.ExitOnError;
                video.Verbose = settings.Verbose;
                video.InputFileIndex = input.FileIndex;
                video.InputStreamIndex = input.StreamIndex;
                // Null when this output does no first-pass logging, as get() on an empty pointer
                // gives.
                video.PassOneLog = output.PassLog.get();
                video.StatsFile = statsFile_.get();
                const AVCodecParameters& source = *input.Stream->codecpar;
                // A filter chain hands out cropped pictures at the encoder's size and format.
                const bool fitted = output.FilterGraph != nullptr;
                // Crop values are zeroed because the filter chain has already cropped.
                if (fitted) {
                    video.CropTop = video.CropBottom = video.CropLeft = video.CropRight = 0;
                    video.PictureAspectOverrides = true;
                }
                // The path's picture size and format come from the encoder when a filter chain
                // feeds it, else from the source stream.
                output.Video = std::make_unique<VideoPath>(
                    output.Encoder.get(), output.Stream, fitted ? output.Encoder->width : source.width,
                    fitted ? output.Encoder->height : source.height,
                    fitted ? output.Encoder->pix_fmt : source.format, video, log, write, totals_);
                output.Video->onPreview = onPreviewPicture;
            }
        }
        // Only a conversion that ran to its end must have written something; a stopped one is not
        // failed for being empty.
        RunLoop();
        if (!stopRequested_)
            RequireSomethingConverted();
    } catch (...) {
        EndTranscoding();
        throw;
    }
    EndTranscoding();
    return !stopRequested_;
}

// An input that ended before any of its streams gave a packet to write (a file cut right after its
// header, or damaged beyond decoding) fails its task instead of leaving a file with nothing in it.
void Transcoder::RequireSomethingConverted() const
{
    // One written frame on any output is enough.
    for (const OutputEntry& output : outputEntries_) {
        if (output.FramesWritten > 0)
            return;
    }
    // The error names the first input's file, or no file when there is no input or it has no URL.
    const AVFormatContext* input = inputs_.empty() ? nullptr : inputs_.front().Context.get();
    throw FFmpegException(FormatErrorText(input && input->url ? DisplayFileName(input->url) : std::string(),
                                          AVERROR_INVALIDDATA));
}

// Picks the input file that feeds the output lagging most: the smallest last output time, or the
// smallest input time when InputSync is set. Returns -1 when no file qualifies or as soon as any
// output has reached its frame limit. tryAgain reports that some file had no packet ready.
int Transcoder::ChooseInputFile(bool& tryAgain)
{
    const EngineSettings& settings = Settings();
    tryAgain = false;
    int chosen = -1;
    // Starts above any real time, so the first candidate always replaces it.
    double smallest = 1e300;
    for (const OutputEntry& output : outputEntries_) {
        const InputEntry& source = inputEntries_[static_cast<std::size_t>(output.Source)];
        const InputContainer& file = inputs_[static_cast<std::size_t>(source.FileIndex)];
        if (source.PastRecordingTime)
            continue;
        // A file that just answered EAGAIN is skipped for now, but it keeps the loop alive through
        // tryAgain.
        if (file.NoPacketNow) {
            tryAgain = true;
            continue;
        }
        const int type = output.Stream->codecpar->codec_type;
        const MediaKind kind = type == AVMEDIA_TYPE_VIDEO   ? MediaKind::Video
                               : type == AVMEDIA_TYPE_AUDIO ? MediaKind::Audio
                                                            : MediaKind::Subtitle;
        const int written = output.Video ? output.Video->FramesWritten() : output.FramesWritten;
        // Checked before the end-of-input skip, so an output at its limit stops the choice even
        // when its input has ended.
        if (written >= settings.MaxFrames[kind])
            return -1;
        if (file.EndOfInput)
            continue;
        // Output times are compared in seconds and input times in raw µs. Only one of the two is
        // used in a run, so the units never mix.
        const double outputTime = static_cast<double>(output.LastDts) / 1e6;
        const double inputTime = static_cast<double>(source.Pts);
        const double compared = settings.InputSync ? inputTime : outputTime;
        if (compared < smallest) {
            smallest = compared;
            chosen = source.FileIndex;
        }
    }
    return chosen;
}

// Reads packets from the chosen input, fixes their timestamps, enforces the limits and hands them
// to ProcessPacket. Afterwards it drains the decoders and writes the trailers and the last report.
void Transcoder::RunLoop()
{
    const EngineSettings& settings = Settings();
    // One packet is reused for every read and unreferenced after each use.
    const PacketPtr owned(av_packet_alloc());
    AVPacket* packet = owned.get();
    tryAgainCount_ = 0;
    while (!stopRequested_) {
        // The callback may request a stop, so the flag is checked again right after it.
        if (onSafePoint) {
            onSafePoint();
            if (stopRequested_)
                break;
        }
        bool tryAgain = false;
        const int fileIndex = ChooseInputFile(tryAgain);
        // With no file to read, the loop sleeps 10 ms and clears every EAGAIN mark if some input
        // was only temporarily empty. Otherwise the conversion ends.
        if (fileIndex < 0) {
            if (tryAgainCount_ > 0 || tryAgain) {
                for (InputContainer& input : inputs_)
                    input.NoPacketNow = false;
                tryAgainCount_ = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            break;
        }
        // The size limit is read from the first output's write position before each packet is
        // read.
        if (settings.LimitFileSize > 0 && outputs_.front().Context->pb &&
            avio_tell(outputs_.front().Context->pb) > settings.LimitFileSize)
            break;

        InputContainer& file = inputs_[static_cast<std::size_t>(fileIndex)];
        const int read = av_read_frame(file.Context.get(), packet);
        // Marking the file makes ChooseInputFile skip it until a later read succeeds or the loop
        // retries.
        if (read == AVERROR(EAGAIN)) {
            file.NoPacketNow = true;
            ++tryAgainCount_;
            continue;
        }
        if (read < 0) {
            file.EndOfInput = true;
            // With Shortest set, the first input to end ends the whole conversion.
            if (settings.Shortest)
                break;
            continue;
        }
        // Any successful read clears the EAGAIN marks of all inputs.
        for (InputContainer& input : inputs_)
            input.NoPacketNow = false;
        tryAgainCount_ = 0;

        // A packet from a stream the context does not list is dropped.
        AVStream* stream = packet->stream_index < static_cast<int>(file.Context->nb_streams)
                               ? file.Context->streams[packet->stream_index]
                               : nullptr;
        if (settings.DoPktDump && stream)
            av_pkt_dump_log2(nullptr, AV_LOG_DEBUG, packet, settings.DoHexDump, stream);
        if (!stream) {
            av_packet_unref(packet);
            continue;
        }
        // Entries of one file lie consecutively from FirstEntry, one per container stream.
        InputEntry& entry = inputEntries_[static_cast<std::size_t>(file.FirstEntry + packet->stream_index)];
        if (entry.Discard) {
            av_packet_unref(packet);
            continue;
        }
        // Pictures before the key picture a seek went back to cannot be decoded, and the container may
        // not even know their times yet (a program stream guesses them until it meets a stated one).
        if (entry.AwaitsKeyPicture && !settings.CopyInitialNonKeyframes) {
            if ((packet->flags & AV_PKT_FLAG_KEY) == 0) {
                av_packet_unref(packet);
                continue;
            }
            entry.AwaitsKeyPicture = false;
        }

        // The file's offset is kept in µs and converted to this stream's time base. It is applied
        // before the scale, so the scale multiplies it too.
        const std::int64_t offset = av_rescale_q(file.TsOffset, AV_TIME_BASE_Q, stream->time_base);
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += offset;
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += offset;
        // Indices beyond the table use its last slot; a scale of 0 leaves the times unchanged.
        const double scale =
            settings.InputTsScale[static_cast<std::size_t>(std::min(fileIndex, kMaxFiles - 1))]
                                 [static_cast<std::size_t>(std::min(packet->stream_index, kMaxStreams - 1))];
        if (scale != 0) {
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts = std::llround(static_cast<double>(packet->dts) * scale);
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts = std::llround(static_cast<double>(packet->pts) * scale);
        }

        // Runs before the discontinuity check, so a damaged decoding time cannot shift the file's
        // offset.
        DropImpossibleDts(*packet, stream->time_base, settings.DtsDeltaThreshold);

        // Only formats flagged with timestamp discontinuities are corrected, against the expected
        // next time. For example, with a 10 s threshold, NextPts 5 s and a decoding time of 95 s
        // give a delta of 90 s. TsOffset then drops by 90 s and the packet is moved back to 5 s. A
        // decoding time behind the last one also counts, unless CopyTs is set.
        if (packet->dts != AV_NOPTS_VALUE && entry.NextPts != AV_NOPTS_VALUE &&
            (file.Context->iformat->flags & AVFMT_TS_DISCONT)) {
            const std::int64_t dts = av_rescale_q(packet->dts, stream->time_base, AV_TIME_BASE_Q);
            const std::int64_t delta = dts - entry.NextPts;
            if ((std::llabs(delta) > static_cast<std::int64_t>(settings.DtsDeltaThreshold * AV_TIME_BASE) ||
                 dts + 1 < entry.Pts) &&
                !settings.CopyTs) {
                file.TsOffset -= delta;
                const std::int64_t shift = av_rescale_q(delta, AV_TIME_BASE_Q, stream->time_base);
                packet->dts -= shift;
                if (packet->pts != AV_NOPTS_VALUE)
                    packet->pts -= shift;
                if (settings.Verbose >= 3) {
                    Log(LogLevel::Verbose, "timestamp discontinuity %d, new offset= %d",
                        static_cast<int>(delta), static_cast<int>(file.TsOffset));
                }
            }
        }

        // Compared by presentation time only, across time bases. The mark makes ChooseInputFile
        // skip this stream's outputs from now on.
        if (settings.RecordingTime != INT64_MAX && packet->pts != AV_NOPTS_VALUE &&
            av_compare_ts(packet->pts, stream->time_base, settings.RecordingTime + settings.StartTime,
                          AV_TIME_BASE_Q) >= 0) {
            entry.PastRecordingTime = true;
            av_packet_unref(packet);
            continue;
        }

        // A decoding failure ends the conversion only with ExitOnError; otherwise it is logged and
        // the loop goes on.
        if (!ProcessPacket(entry, packet)) {
            const std::string text =
                FormatText("Error while decoding stream #%d.%d (%s)", entry.FileIndex, entry.StreamIndex,
                           MediaTypeName(stream->codecpar->codec_type).c_str());
            if (settings.ExitOnError) {
                av_packet_unref(packet);
                throw FFmpegException(text);
            }
            if (settings.Verbose >= 0)
                LogText(LogLevel::Verbose, text);
        }
        av_packet_unref(packet);

        // ReportClock, when set, replaces the wall clock for spacing the progress reports.
        const std::int64_t now = ReportClock ? ReportClock() : av_gettime_relative();
        if (now - lastReport_ > ProgressInterval) {
            lastReport_ = now;
            Report(false, fileIndex);
        }
    }

    // Every decoder is drained, also of streams past the recording time: a decoder working ahead on
    // several threads still holds pictures of packets before the limit, and those belong to the output.
    // The pictures go first, so the sound knows where they end.
    for (const bool pictures : {true, false}) {
        for (InputEntry& entry : inputEntries_) {
            if (entry.DecodingNeeded &&
                (entry.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) == pictures)
                ProcessPacket(entry, nullptr);
        }
    }
    // Trailers are written before the final report, so its size includes them.
    WriteTrailers();
    Report(true, kLastReportFileIndex);
}

// Only the "dv" muxer counts as needing sound with every picture.
bool Transcoder::SoundWithEveryPicture(int fileIndex) const
{
    return std::strcmp(outputs_[static_cast<std::size_t>(fileIndex)].Context->oformat->name, "dv") == 0;
}

// The latest end time among this output file's video paths, or 0 when it has none. FlushEncoders
// fills the sound up to it.
double Transcoder::PicturesEnd(int fileIndex) const
{
    double end = 0;
    for (const OutputEntry& output : outputEntries_) {
        if (output.FileIndex == fileIndex && output.Video)
            end = std::max(end, output.Video->EndTime());
    }
    return end;
}

} // namespace varno
