// One packet of an input stream: decoded and handed to the encoding paths, or copied as it is.
#include "engine/transcode/ffmpeg_exception.h"
#include "engine/transcode/transcoder.h"

#include <algorithm>
#include <chrono>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace varno {

namespace {
// The time one picture of `stream` lasts, in µs, counting repeated fields.
std::int64_t PictureDuration(const AVStream& stream, int repeatPicture)
{
    AVRational rate = stream.avg_frame_rate.num ? stream.avg_frame_rate : stream.r_frame_rate;
    if (!rate.num || !rate.den)
        return 0;
    return std::llround(1e6 * rate.den / rate.num * (1.0 + repeatPicture / 2.0));
}

// The picture just decoded (at input.Pts) lasts its packet's duration, or one picture at the stream's rate
// when the packet tells none.
void FollowPicture(InputEntry& input, std::int64_t packetDuration)
{
    if (input.LastPictureTime != AV_NOPTS_VALUE)
        input.LongestPictureSpan = std::max(input.LongestPictureSpan, input.Pts - input.LastPictureTime);
    input.LastPictureTime = input.Pts;
    input.LastPictureTimed = packetDuration > 0;
    input.NextPts = input.Pts + (input.LastPictureTimed
                                     ? av_rescale_q(packetDuration, input.Stream->time_base, AV_TIME_BASE_Q)
                                     : PictureDuration(*input.Stream, 0));
}

// Where the pictures end by what the file states (µs, as the input's current time): the stream's own end,
// else the container's; no-value when neither is known. A container with millisecond timestamps and no
// packet durations (ASF) tells the last picture's end only there, while the rate it seems to have is
// 1000 pictures a second.
std::int64_t StatedPicturesEnd(const InputEntry& input, const InputContainer& file)
{
    const AVStream& stream = *input.Stream;
    const AVFormatContext& context = *file.Context;
    std::int64_t end = AV_NOPTS_VALUE;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        const std::int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
        end = av_rescale_q(start + stream.duration, stream.time_base, AV_TIME_BASE_Q);
    } else if (context.duration != AV_NOPTS_VALUE && context.duration > 0) {
        end = (context.start_time != AV_NOPTS_VALUE ? context.start_time : 0) + context.duration;
    }
    return end == AV_NOPTS_VALUE ? end : end + file.TsOffset;
}

// The loop stops a stream at its first packet past the recording time, but only by the packet's
// presentation time: what a packet without one decodes to takes its time (µs) from the decoding time or
// from what came before, which in a damaged stream can lie hours ahead. Converted, it would make the
// output last until then, a picture's gap filled with copies of the picture before.
bool PastRecordingTime(const EngineSettings& settings, std::int64_t time)
{
    return settings.RecordingTime != INT64_MAX && time - settings.StartTime >= settings.RecordingTime;
}

// Such a time can as well lie hours before the start. Sound kept there would move the output's clock
// back by as much (the muxer shifts every stream so that none starts before zero), and the output would
// last hours. A time further back than a timestamp discontinuity is damage, not an early start.
bool FarBeforeStart(const EngineSettings& settings, std::int64_t time)
{
    return settings.StartTime - time > static_cast<std::int64_t>(settings.DtsDeltaThreshold * AV_TIME_BASE);
}
} // namespace

bool Transcoder::ProcessPacket(InputEntry& input, AVPacket* packet)
{
    if (input.NextPts == AV_NOPTS_VALUE)
        input.NextPts = input.Pts;
    if (packet && packet->dts != AV_NOPTS_VALUE)
        input.NextPts = input.Pts = av_rescale_q(packet->dts, input.Stream->time_base, AV_TIME_BASE_Q);

    bool failed = false;
    if (input.DecodingNeeded) {
        DecodeAndDeliver(input, packet, failed);
    } else if (packet) {
        input.Pts = input.NextPts;
        const AVCodecParameters& parameters = *input.Stream->codecpar;
        if (parameters.codec_type == AVMEDIA_TYPE_AUDIO && parameters.sample_rate > 0 &&
            parameters.frame_size > 0)
            input.NextPts +=
                static_cast<std::int64_t>(parameters.frame_size) * AV_TIME_BASE / parameters.sample_rate;
        else if (parameters.codec_type == AVMEDIA_TYPE_VIDEO)
            input.NextPts += PictureDuration(*input.Stream, 0);
    }

    if (packet) {
        const std::int64_t startTime = Settings().StartTime;
        if (startTime == 0 || input.Pts >= startTime) {
            for (OutputEntry& output : outputEntries_) {
                if (output.Copy && &inputEntries_[static_cast<std::size_t>(output.Source)] == &input)
                    CopyPacket(output, input, *packet);
            }
        }
    } else {
        FlushEncoders(input);
    }
    return !failed;
}

void Transcoder::DecodeAndDeliver(InputEntry& input, AVPacket* packet, bool& failed)
{
    const EngineSettings& settings = Settings();
    if (!decoded_)
        decoded_.reset(av_frame_alloc());
    if (!decoded_)
        throw FFmpegException("Out of memory");
    const int type = input.Stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_SUBTITLE) {
        if (packet) {
            AVSubtitle subtitle{};
            int got = 0;
            if (avcodec_decode_subtitle2(input.Decoder.get(), &subtitle, &got, packet) < 0) {
                failed = true;
            } else if (got) {
                try {
                    if (settings.StartTime == 0 || input.Pts >= settings.StartTime) {
                        for (OutputEntry& output : outputEntries_) {
                            if (output.EncodingNeeded &&
                                &inputEntries_[static_cast<std::size_t>(output.Source)] == &input)
                                WriteSubtitle(output, subtitle);
                        }
                    }
                } catch (...) {
                    avsubtitle_free(&subtitle);
                    throw;
                }
                avsubtitle_free(&subtitle);
            }
        }
        return;
    }
    if (avcodec_send_packet(input.Decoder.get(), packet) < 0 && packet) {
        failed = true;
        return;
    }
    int frames = 0;
    while (true) {
        const int received = avcodec_receive_frame(input.Decoder.get(), decoded_.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0) {
            failed = true;
            break;
        }
        if (++frames == 2 && packet &&
            (settings.Verbose > 1 || (settings.Verbose > 0 && !input.MultipleFramesWarned))) {
            Log(LogLevel::Error, "Multiple frames in a packet from stream %d", input.StreamIndex);
            input.MultipleFramesWarned = true;
        }
        const std::int64_t timestamp = decoded_->best_effort_timestamp;
        input.Pts = timestamp != AV_NOPTS_VALUE
                        ? av_rescale_q(timestamp, input.Stream->time_base, AV_TIME_BASE_Q)
                        : input.NextPts;
        if (type == AVMEDIA_TYPE_AUDIO && decoded_->sample_rate > 0)
            input.NextPts = input.Pts + static_cast<std::int64_t>(decoded_->nb_samples) * AV_TIME_BASE /
                                            decoded_->sample_rate;
        else if (type == AVMEDIA_TYPE_VIDEO)
            FollowPicture(input, decoded_->pkt_duration);
        DeliverFrame(input, *decoded_);
        av_frame_unref(decoded_.get());
    }
}

void Transcoder::DeliverFrame(InputEntry& input, AVFrame& frame)
{
    const EngineSettings& settings = Settings();
    const int type = input.Stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO) {
        pictureTime_ = input.Pts;
        ++decodedPictures_;
    }
    const AVFrame& picture = type == AVMEDIA_TYPE_VIDEO && preparation_
                                 ? preparation_->Prepare(frame, input.Pts, decodedPictures_)
                                 : frame;
    if (type == AVMEDIA_TYPE_AUDIO && settings.AudioVolume != kNeutralVolume &&
        frame.ch_layout.nb_channels > 0)
        ScaleVolume(frame, settings.AudioVolume);
    if (settings.RateEmu) {
        const std::int64_t ahead = input.Pts - (av_gettime_relative() - input.WallStart);
        if (ahead > 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(ahead / 1000));
    }
    if ((settings.StartTime != 0 && input.Pts < settings.StartTime) || FarBeforeStart(settings, input.Pts))
        return;
    if (PastRecordingTime(settings, input.Pts)) {
        input.PastRecordingTime = true;
        return;
    }
    const double syncTime = static_cast<double>(input.Pts - settings.StartTime) / AV_TIME_BASE;
    for (OutputEntry& output : outputEntries_) {
        if (!output.EncodingNeeded || &inputEntries_[static_cast<std::size_t>(output.Source)] != &input)
            continue;
        if (output.Audio)
            output.Audio->EncodeBlock(frame, syncTime, input.AtStart);
        else if (output.Video)
            DeliverPicture(output, input, picture, static_cast<float>(frame.quality));
    }
}

void Transcoder::FlushEncoders(const InputEntry& input)
{
    for (OutputEntry& output : outputEntries_) {
        if (!output.EncodingNeeded || &inputEntries_[static_cast<std::size_t>(output.Source)] != &input)
            continue;
        if (output.Audio) {
            if (SoundWithEveryPicture(output.FileIndex) && !stopRequested_)
                output.Audio->FillUntil(PicturesEnd(output.FileIndex));
            output.Audio->Flush();
        } else if (output.Video) {
            if (output.FilterGraph) {
                output.FilterGraph->Push(nullptr, input.Pts);
                EncodeFiltered(output, input, 0);
            }
            // The last picture lasts until the source's pictures end, within the recording time.
            const EngineSettings& settings = Settings();
            if (input.NextPts != AV_NOPTS_VALUE) {
                std::int64_t end = std::max(input.NextPts, LastPictureEnd(input));
                if (settings.RecordingTime != INT64_MAX)
                    end = std::min(end, settings.StartTime + settings.RecordingTime);
                output.Video->EndPictures(static_cast<double>(end - settings.StartTime) / AV_TIME_BASE,
                                          stopRequested_);
            }
            output.Video->Flush();
        }
    }
}

std::int64_t Transcoder::LastPictureEnd(const InputEntry& input) const
{
    if (input.LastPictureTimed || input.LastPictureTime == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    const std::int64_t end = StatedPicturesEnd(input, inputs_[static_cast<std::size_t>(input.FileIndex)]);
    // No farther than the longest any picture lasted (at least a second), so that a damaged header does not
    // stretch the last picture over hours.
    const std::int64_t longest = std::max<std::int64_t>(input.LongestPictureSpan, AV_TIME_BASE);
    if (end == AV_NOPTS_VALUE || end <= input.LastPictureTime || end - input.LastPictureTime > longest)
        return AV_NOPTS_VALUE;
    return end;
}

void Transcoder::CopyPacket(OutputEntry& output, InputEntry& input, const AVPacket& packet)
{
    if (!(output.FramesWritten > 0 || (packet.flags & AV_PKT_FLAG_KEY) || Settings().CopyInitialNonKeyframes))
        return;
    const std::int64_t startTime = Settings().StartTime;
    const AVRational from = input.Stream->time_base;
    const AVRational to = output.Stream->time_base;
    AVPacket* copy = av_packet_clone(&packet);
    if (!copy)
        throw FFmpegException("Out of memory");
    copy->stream_index = output.Index;
    copy->pts = packet.pts == AV_NOPTS_VALUE
                    ? AV_NOPTS_VALUE
                    : av_rescale_q(packet.pts, from, to) - av_rescale_q(startTime, AV_TIME_BASE_Q, to);
    const std::int64_t dts = packet.dts == AV_NOPTS_VALUE ? av_rescale_q(input.Pts, AV_TIME_BASE_Q, to)
                                                          : av_rescale_q(packet.dts, from, to);
    copy->dts = dts - av_rescale_q(startTime, AV_TIME_BASE_Q, to);
    copy->duration = av_rescale_q(packet.duration, from, to);
    copy->pos = -1;
    const std::int64_t size = copy->size;
    if (input.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        totals_.VideoBytes += size;
    else if (input.Stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        totals_.AudioBytes += size;
    try {
        WriteFrame(output, *copy);
    } catch (...) {
        av_packet_free(&copy);
        throw;
    }
    av_packet_free(&copy);
}

} // namespace varno
