/*
 * Paces packets for the DV muxer: Write holds pictures in a queue, writes sound at once re-timed
 * so each track stays gapless from 0, and passes other streams through. Each track's EndSample,
 * the samples written so far, decides when ReleasePictures hands a held picture on; Finish, called
 * once before the trailer, lets all remaining pictures go.
 */
#include "engine/transcode/dv_packet_feeder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno {

namespace {

// Returns the single video stream, or null when there is none or more than one.
const AVStream* OnlyPictureStream(const AVFormatContext& context)
{
    const AVStream* found = nullptr;
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        const AVStream* stream = context.streams[index];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        if (found)
            return nullptr;
        found = stream;
    }
    return found;
}

bool PacedSound(const AVStream& stream)
{
    // Only 16-bit little-endian PCM with a positive rate and channel count, as WriteSound turns
    // byte counts into samples at a fixed two bytes per channel.
    return stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
           stream.codecpar->codec_id == AV_CODEC_ID_PCM_S16LE && stream.codecpar->sample_rate > 0 &&
           stream.codecpar->ch_layout.nb_channels > 0;
}

} // namespace

bool DvPacketFeeder::Needed(const AVFormatContext& context)
{
    if (!context.oformat || std::strcmp(context.oformat->name, "dv") != 0 || !OnlyPictureStream(context))
        return false;
    bool anySound = false;
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        const AVStream& stream = *context.streams[index];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (!PacedSound(stream))
                return false;
            anySound = true;
        }
    }
    return anySound;
}

DvPacketFeeder::DvPacketFeeder(AVFormatContext& context) : context_(context)
{
    // Dereferences the picture stream without a check, so it relies on Needed having returned
    // true.
    pictureStream_ = OnlyPictureStream(context)->index;
    for (unsigned index = 0; index < context.nb_streams; ++index) {
        const AVStream& stream = *context.streams[index];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            // Bytes per sample are two per channel, e.g. 4 for stereo; EndSample starts at 0, so
            // sound counts from time 0.
            sound_.push_back({static_cast<int>(index), stream.codecpar->sample_rate,
                              2 * stream.codecpar->ch_layout.nb_channels, 0});
        }
    }
}

int DvPacketFeeder::Write(AVPacket& packet)
{
    if (packet.stream_index == pictureStream_) {
        // The picture is moved into a packet of its own, as the caller's packet is blanked and
        // reused; an allocation failure reports ENOMEM with nothing held.
        PacketPtr held(av_packet_alloc());
        if (!held)
            return AVERROR(ENOMEM);
        av_packet_move_ref(held.get(), &packet);
        heldPictures_.push_back(std::move(held));
        return ReleasePictures(false);
    }
    for (SoundTrack& track : sound_) {
        if (track.StreamIndex == packet.stream_index) {
            const int written = WriteSound(track, packet);
            av_packet_unref(&packet);
            // New sound may complete a held picture, so release is retried after each written
            // sound packet.
            return written < 0 ? written : ReleasePictures(false);
        }
    }
    const int written = av_write_frame(&context_, &packet);
    av_packet_unref(&packet);
    return written;
}

int DvPacketFeeder::Finish()
{
    return ReleasePictures(true);
}

// The muxer places sound by its bytes, not by its times: a gap becomes silence and an overlap (with
// silence that stood in for late sound) is cut off, so that every sample lands at its own time.
int DvPacketFeeder::WriteSound(SoundTrack& track, AVPacket& packet)
{
    const AVRational timeBase = context_.streams[track.StreamIndex]->time_base;
    // Whole samples only: 6401 bytes of stereo give 1600 samples and the odd byte is dropped.
    const std::int64_t samples = packet.size / track.BytesPerSample;
    std::int64_t start = track.EndSample;
    if (packet.pts != AV_NOPTS_VALUE)
        start = av_rescale_q(packet.pts, timeBase, AVRational{1, track.SampleRate});
    if (start > track.EndSample) {
        if (const int filled = WriteSilence(track, start); filled < 0)
            return filled;
    }
    // Overlap with what is already written is cut from the front: EndSample 48000, start 47000 and
    // 1600 samples skip 1000 and write 600, from byte 4000 in stereo.
    const std::int64_t skipped = std::clamp<std::int64_t>(track.EndSample - start, 0, samples);
    if (skipped == samples)
        return 0;
    const int offset = static_cast<int>(skipped * track.BytesPerSample);
    const int size = static_cast<int>((samples - skipped) * track.BytesPerSample);
    PacketPtr piece(av_packet_alloc());
    if (!piece || av_new_packet(piece.get(), size) < 0)
        return AVERROR(ENOMEM);
    std::memcpy(piece->data, packet.data + offset, static_cast<std::size_t>(size));
    piece->stream_index = track.StreamIndex;
    // Timed from EndSample, not the packet's own pts, so the written sound has no gaps.
    piece->pts = piece->dts = av_rescale_q(track.EndSample, AVRational{1, track.SampleRate}, timeBase);
    piece->duration = av_rescale_q(samples - skipped, AVRational{1, track.SampleRate}, timeBase);
    piece->flags = AV_PKT_FLAG_KEY;
    track.EndSample += samples - skipped;
    return av_write_frame(&context_, piece.get());
}

int DvPacketFeeder::WriteSilence(SoundTrack& track, std::int64_t untilSample)
{
    const AVRational timeBase = context_.streams[track.StreamIndex]->time_base;
    constexpr std::int64_t kPieceSamples = 4096;
    while (track.EndSample < untilSample) {
        // Silence goes in pieces of at most 4096 samples: a gap of 10000 becomes 4096, 4096 and
        // 1808.
        const std::int64_t samples = std::min(kPieceSamples, untilSample - track.EndSample);
        PacketPtr silence(av_packet_alloc());
        const int size = static_cast<int>(samples * track.BytesPerSample);
        if (!silence || av_new_packet(silence.get(), size) < 0)
            return AVERROR(ENOMEM);
        std::memset(silence->data, 0, static_cast<std::size_t>(size));
        silence->stream_index = track.StreamIndex;
        silence->pts = silence->dts =
            av_rescale_q(track.EndSample, AVRational{1, track.SampleRate}, timeBase);
        silence->duration = av_rescale_q(samples, AVRational{1, track.SampleRate}, timeBase);
        silence->flags = AV_PKT_FLAG_KEY;
        track.EndSample += samples;
        if (const int written = av_write_frame(&context_, silence.get()); written < 0)
            return written;
    }
    return 0;
}

// A picture may go once every sound track reaches one frame past its end: the muxer then finds the
// picture's sound complete whatever the frame's share of samples, and no later sound completes a frame.
std::int64_t DvPacketFeeder::SamplesNeededFor(const AVPacket& picture, const SoundTrack& track) const
{
    const AVRational timeBase = context_.streams[pictureStream_]->time_base;
    // A picture without a duration counts as one tick long, and one without any time as starting
    // at 0.
    const std::int64_t duration = picture.duration > 0 ? picture.duration : 1;
    const std::int64_t time = picture.pts != AV_NOPTS_VALUE ? picture.pts : picture.dts;
    // The end is the picture's start plus two durations, its own frame and the next; at time base
    // 1/25, pts 0 and 48 kHz that is 2/25 s, 3840 samples rounded up, plus 2 gives 3842.
    const std::int64_t end = (time != AV_NOPTS_VALUE ? time : 0) + 2 * duration;
    return av_rescale_q_rnd(end, timeBase, AVRational{1, track.SampleRate},
                            static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX)) +
           2;
}

double DvPacketFeeder::HeldSeconds() const
{
    if (heldPictures_.empty())
        return 0;
    const AVRational timeBase = context_.streams[pictureStream_]->time_base;
    const std::int64_t first = heldPictures_.front()->dts != AV_NOPTS_VALUE ? heldPictures_.front()->dts : 0;
    const std::int64_t last = heldPictures_.back()->dts != AV_NOPTS_VALUE ? heldPictures_.back()->dts : 0;
    return static_cast<double>(last - first) * av_q2d(timeBase);
}

int DvPacketFeeder::ReleasePictures(bool finishing)
{
    while (!heldPictures_.empty()) {
        AVPacket& picture = *heldPictures_.front();
        bool soundComplete = true;
        for (const SoundTrack& track : sound_)
            soundComplete = soundComplete && track.EndSample >= SamplesNeededFor(picture, track);
        if (!soundComplete) {
            // While not finishing and holding no more than kMaxHeldSeconds, the picture keeps
            // waiting for its sound.
            if (!finishing && HeldSeconds() <= kMaxHeldSeconds)
                return 0;
            // Otherwise each track is padded with silence up to the picture's need; tracks already
            // past it get none.
            for (SoundTrack& track : sound_) {
                if (const int filled = WriteSilence(track, SamplesNeededFor(picture, track)); filled < 0)
                    return filled;
            }
        }
        const int written = av_write_frame(&context_, &picture);
        // The picture leaves the queue whether or not the muxer took it, so a failed write is not
        // retried.
        heldPictures_.pop_front();
        if (written < 0)
            return written;
    }
    return 0;
}

} // namespace varno
