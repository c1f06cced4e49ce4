// What an output file holds, stream by stream, compact enough to compare two files: the codec, its
// main parameters, the settings line an encoder writes into its stream, and the count, size and a hash
// of the packets' bytes. Equal digests of the engine's and the floor's outputs show that both sides
// encoded with the same settings. A multi-threaded encoder whose rate control depends on thread timing
// gives other bytes on every run; equal settings lines and packet counts are then the evidence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varno::bench {

struct StreamDigest
{
    std::string Codec;
    int Width = 0, Height = 0, SampleRate = 0, Channels = 0;
    std::int64_t BitRate = 0;
    long Packets = 0;
    std::int64_t Bytes = 0;
    std::uint64_t Hash = 0;
    std::string EncoderSettings; // the H.264 encoder's "options: ..." line, when it wrote one

    bool operator==(const StreamDigest&) const = default;
    bool SameSettings(const StreamDigest& other) const;
    std::string Text() const;
};

std::vector<StreamDigest> DigestStreams(const std::string& path);

// "identical streams", "same settings (...)" or the differences, for the benchmark's table.
std::string CompareOutputs(const std::string& engineFile, const std::string& floorFile);

} // namespace varno::bench
