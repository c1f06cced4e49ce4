#include "engine/transcode/key_picture_seek.h"

#include "media/av_handles.h"

#include <algorithm>
#include <limits>

namespace varno {

namespace {

// Packets read after one seek at most while looking for a key picture.
constexpr int kPacketsToLookAt = 20000;
// Seeks back at most: the steps double from 1 s, so the last goes back further than any file lasts.
constexpr int kMostTries = 40;

// The video stream a seek on "any stream" goes by: the first one that is not a cover picture.
const AVStream* SeekingVideoStream(const AVFormatContext& context)
{
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        const AVStream* stream = context.streams[index];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && stream->discard < AVDISCARD_ALL &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return stream;
    }
    return nullptr;
}

std::int64_t InMicroseconds(const AVStream& stream, std::int64_t time)
{
    return time == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(time, stream.time_base, AV_TIME_BASE_Q);
}

enum class Reach
{
    KeyPicture, // a key picture in time
    TooLate,    // decoding reaches the start before any key picture shown in time
    Unknown,    // too few packets or times to tell by
};

// Reads on from the current position. Whether `stream` has a key picture shown no later than `timestamp`
// before its decoding passes that time: the pictures decoded before that key show before it, so decoding
// from here gives every picture from `timestamp` on. `landed` becomes the time of the first picture read.
Reach ReachesKeyPictureBefore(AVFormatContext& context, const AVStream& stream, std::int64_t timestamp,
                              std::int64_t& landed)
{
    landed = std::numeric_limits<std::int64_t>::max();
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return Reach::Unknown;
    // A key picture without a presentation time in a stream that reorders pictures: the pictures decoded
    // after it that carry their decoding time as presentation time are shown before it, and it is shown
    // when the next picture without one is decoded.
    bool keyShownLater = false;
    for (int read = 0; read < kPacketsToLookAt; ++read) {
        if (av_read_frame(&context, packet.get()) < 0)
            return Reach::Unknown;
        if (packet->stream_index != stream.index) {
            av_packet_unref(packet.get());
            continue;
        }
        const std::int64_t shown = InMicroseconds(stream, packet->pts);
        const std::int64_t decoded =
            InMicroseconds(stream, packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts);
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(packet.get());
        if (landed == std::numeric_limits<std::int64_t>::max() && decoded != AV_NOPTS_VALUE)
            landed = shown != AV_NOPTS_VALUE ? shown : decoded;
        if (keyShownLater && shown == AV_NOPTS_VALUE)
            return decoded == AV_NOPTS_VALUE || decoded <= timestamp ? Reach::KeyPicture : Reach::TooLate;
        if (key && !keyShownLater) {
            if (shown != AV_NOPTS_VALUE ? shown <= timestamp
                                        : stream.codecpar->video_delay == 0 &&
                                              (decoded == AV_NOPTS_VALUE || decoded <= timestamp))
                return Reach::KeyPicture;
            keyShownLater = shown == AV_NOPTS_VALUE && stream.codecpar->video_delay > 0;
        }
        if (decoded != AV_NOPTS_VALUE && decoded > timestamp)
            return Reach::TooLate;
    }
    return Reach::Unknown;
}

} // namespace

KeyPictureSeek SeekToKeyPictureBefore(AVFormatContext& context, std::int64_t timestamp)
{
    KeyPictureSeek seek;
    seek.Result = av_seek_frame(&context, -1, timestamp, AVSEEK_FLAG_BACKWARD);
    const AVStream* stream = SeekingVideoStream(context);
    if (seek.Result < 0 || !stream)
        return seek;
    const std::int64_t fileStart = context.start_time != AV_NOPTS_VALUE ? context.start_time : 0;
    std::int64_t target = timestamp;
    std::int64_t step = AV_TIME_BASE;
    std::int64_t landed = 0;
    std::int64_t landedBefore = std::numeric_limits<std::int64_t>::max();
    for (int tries = 0; tries < kMostTries; ++tries) {
        const Reach reach = ReachesKeyPictureBefore(context, *stream, timestamp, landed);
        if (reach == Reach::KeyPicture)
            seek.KeyStream = stream->index;
        // Landing no earlier from the file's start on: there is nothing before it.
        if (reach != Reach::TooLate || (target <= fileStart && landed >= landedBefore))
            break;
        landedBefore = landed;
        // Back past where the seek landed, by a step that doubles each time: to the file's start first,
        // then before it, as a timestamp search stops at the first packet of that time, which need not
        // be the file's first.
        const std::int64_t from = std::min(target, landed);
        const std::int64_t next = from <= fileStart ? from - step : std::max(fileStart, from - step);
        if (av_seek_frame(&context, -1, next, AVSEEK_FLAG_BACKWARD) < 0)
            break;
        target = next;
        step *= 2;
    }
    // The look read packets: back to where they start.
    av_seek_frame(&context, -1, target, AVSEEK_FLAG_BACKWARD);
    return seek;
}

} // namespace varno
