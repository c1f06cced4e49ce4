// What the encoding paths share with the transcode loop: the running totals of the report, and the
// loop's packet writer and log.
#pragma once

#include "media/log_level.h"

#include <cstdint>
#include <functional>
#include <string>

struct AVPacket;

namespace varno {

struct TranscodeTotals
{
    std::int64_t VideoBytes = 0;
    std::int64_t AudioBytes = 0;
    std::int64_t GlobalHeaderBytes = 0;
    int FramesDuplicated = 0;
    int FramesDropped = 0;
    bool DupDropNoticed = false; // set by the video path, cleared by the report
};

// Writes one encoded packet of an output stream through its bitstream filters and the interleaving
// muxer. The packet's stream index, pts, dts and flags are set by the caller, in the output stream's
// time base; the writer takes the packet's data (the packet is left blank).
using PacketWriter = std::function<void(AVPacket& packet)>;

// A program message of the engine.
using EngineLog = std::function<void(LogLevel level, const std::string& message)>;

} // namespace varno
