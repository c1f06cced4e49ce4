/*
 * Reads every packet of a file with libavformat and keeps, per stream, the codec parameters, the
 * packet count, the byte total, an FNV-1a hash of the packet data and the encoder's settings text
 * from the first packet. CompareOutputs grades two files in three steps: equal digests, the same
 * settings with the size differences listed per stream, or, when the settings differ, a line per
 * stream showing both sides.
 */
#include "stream_digest.h"

#include "av_check.h"
#include "media/av_handles.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace varno::bench {

namespace {

// FNV-1a, 64 bits.
std::uint64_t Mix(std::uint64_t hash, const std::uint8_t* bytes, int size)
{
    for (int i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The settings line the H.264 encoder puts into its first picture's SEI.
std::string EncoderSettingsIn(const AVPacket& packet)
{
    const std::string_view bytes(reinterpret_cast<const char*>(packet.data),
                                 static_cast<std::size_t>(packet.size));
    // The whole first packet is searched as raw bytes; a string_view copes with the NULs inside
    // it.
    const std::size_t start = bytes.find("options: ");
    if (start == std::string_view::npos)
        return {};
    // The text ends at the first NUL after it, or at the packet's end if there is none.
    const std::size_t end = bytes.find('\0', start);
    return std::string(
        bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

} // namespace

bool StreamDigest::SameSettings(const StreamDigest& other) const
{
    return Codec == other.Codec && Width == other.Width && Height == other.Height &&
           SampleRate == other.SampleRate && Channels == other.Channels && Packets == other.Packets &&
           EncoderSettings == other.EncoderSettings;
}

std::string StreamDigest::Text() const
{
    std::string text = Codec;
    if (Width > 0)
        text += " " + std::to_string(Width) + "x" + std::to_string(Height);
    if (SampleRate > 0)
        text += " " + std::to_string(SampleRate) + " Hz " + std::to_string(Channels) + " ch";
    return text + ", " + std::to_string(Packets) + " packets, " + std::to_string(Bytes) + " bytes";
}

std::vector<StreamDigest> DigestStreams(const std::string& path)
{
    AVFormatContext* context = nullptr;
    Check(avformat_open_input(&context, path.c_str(), nullptr, nullptr), "open " + path);
    // One digest per stream, in the file's stream order, so packet stream indices map directly
    // onto it.
    std::vector<StreamDigest> digests(context->nb_streams);
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVCodecParameters& parameters = *context->streams[index]->codecpar;
        StreamDigest& digest = digests[index];
        digest.Codec = avcodec_get_name(parameters.codec_id);
        digest.Width = parameters.width;
        digest.Height = parameters.height;
        digest.SampleRate = parameters.sample_rate;
        digest.Channels = parameters.ch_layout.nb_channels;
        digest.BitRate = parameters.bit_rate;
        // Each stream's hash starts from the 64-bit FNV offset basis.
        digest.Hash = 14695981039346656037ull;
    }
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(context, packet.get()) >= 0) {
        // A packet whose stream index is out of range is skipped.
        if (packet->stream_index >= 0 && packet->stream_index < static_cast<int>(digests.size())) {
            StreamDigest& digest = digests[static_cast<std::size_t>(packet->stream_index)];
            // The post-increment makes this true only for the stream's first packet, the one that
            // carries the settings SEI.
            if (digest.Packets++ == 0)
                digest.EncoderSettings = EncoderSettingsIn(*packet);
            digest.Bytes += packet->size;
            digest.Hash = Mix(digest.Hash, packet->data, packet->size);
        }
        // Unreferencing lets the same packet be reused by the next read.
        av_packet_unref(packet.get());
    }
    avformat_close_input(&context);
    return digests;
}

} // namespace varno::bench

namespace varno::bench {

std::string CompareOutputs(const std::string& engineFile, const std::string& floorFile)
{
    const auto engine = DigestStreams(engineFile);
    const auto floor = DigestStreams(floorFile);
    if (engine == floor)
        return "identical streams";
    // Different stream counts start sameSettings false, so the loop does not run and the result
    // falls through to DIFFERENT.
    bool sameSettings = engine.size() == floor.size();
    std::string sizes;
    // The loop stops after the first stream whose settings differ, and the sizes gathered so far
    // are then discarded.
    for (std::size_t index = 0; sameSettings && index < engine.size(); ++index) {
        sameSettings = engine[index].SameSettings(floor[index]);
        if (engine[index].Bytes != floor[index].Bytes) {
            // The percentage is relative to the floor file: 1010 bytes against 1000 gives +1.00%.
            const double difference =
                100.0 * static_cast<double>(engine[index].Bytes - floor[index].Bytes) / floor[index].Bytes;
            char text[64];
            std::snprintf(text, sizeof text, "%sstream %zu %+.2f%%", sizes.empty() ? "" : ", ", index,
                          difference);
            sizes += text;
        }
    }
    if (sameSettings)
        return "same settings, sizes " + sizes;
    std::string text = "DIFFERENT";
    // The loop runs to the longer of the two counts, and a side that lacks the stream shows
    // "none".
    for (std::size_t index = 0; index < std::max(engine.size(), floor.size()); ++index) {
        text += "\n      stream " + std::to_string(index) + ": engine " +
                (index < engine.size() ? engine[index].Text() : "none") + "; floor " +
                (index < floor.size() ? floor[index].Text() : "none");
    }
    return text;
}

} // namespace varno::bench
