// The duration of a file whose container states none, or only guesses one from its bit rate (raw
// elementary streams, MP3 without a frame count, files written live): read from the file's own packets
// and stored in the opened context, so that whoever reads the context (the job list, the trim range, the
// command line, the player, the engine's progress) gets the same measured value.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct AVFormatContext;

namespace varno {

struct DurationReadLimits
{
    // A file is read whole up to here; beyond, what was read is scaled to the file's size, or, where the
    // format keeps timestamps of its own, its last timestamps are read at its end.
    std::int64_t WholeFileBytes = 32 << 20;
    std::int64_t EndBytes = 2 << 20;
    // For one measurement, however slow the medium; what was read by then is scaled.
    std::chrono::milliseconds Time{2000};
};

enum class DurationSource
{
    Container,    // the container states a duration; nothing was read
    WholeFile,    // every packet was read
    LastPackets,  // the timestamps at the end of the file
    Extrapolated, // the part read, scaled to the file's size
    Unknown,      // nothing measurable, or the context's interrupt callback asked to stop; context unchanged
};

// True when the container states no duration or only one estimated from its bit rate.
bool DurationIsGuessed(const AVFormatContext& context);

// When the duration of `context` is guessed and it reads a seekable local file (not pictures, which last
// as long as they are shown), measures the duration on a context of its own (the file opened again as
// `fileName`, with the same format and the same format options) and stores it as the container's
// duration, and the streams' as their own. Bounded by `limits`, and stops when the context's interrupt
// callback asks to. Damaged and cut files give what their readable packets span.
DurationSource MeasureGuessedDuration(AVFormatContext* context, const std::string& fileName,
                                      const DurationReadLimits& limits = {});

} // namespace varno
