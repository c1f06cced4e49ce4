// The audio path of one output stream: decoded blocks of its source are converted to the encoder's
// channels, rate and sample format, kept in step with the input timestamps (silence inserted, samples
// discarded or drift compensated), framed to the encoder's frame size, encoded and written.
#pragma once

#include "engine/transcode/transcode_types.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVStream;

namespace varno {

struct AudioPathSettings
{
    int SyncMethod = 0;          // "async": 0 none, 1 stretch/squeeze at the start, > 1 also compensate drift
    double DriftThreshold = 0.1; // seconds
    bool ExitOnError = false;
    int Verbose = 1;
};

// The volume rule on a decoded block: 256 leaves it unchanged; for 16-bit samples s becomes
// (s * volume + 128) >> 8 clamped to the 16-bit range; other sample formats get the same gain.
void ScaleVolume(AVFrame& block, int volume);

class AudioPath
{
public:
    // `encoder` is opened; packets are written for `stream`.
    AudioPath(AVCodecContext* encoder, AVStream* stream, const AudioPathSettings& settings, EngineLog log,
              PacketWriter write, TranscodeTotals& totals);
    ~AudioPath();
    AudioPath(const AudioPath&) = delete;
    AudioPath& operator=(const AudioPath&) = delete;

    // One decoded block. `syncTime` is the source entry's current time minus the start time, in
    // seconds; `atStart` is the entry's start flag; with a sync method it is cleared by the first block
    // not wholly discarded. Throws FFmpegException with the path's messages.
    void EncodeBlock(const AVFrame& decoded, double syncTime, bool& atStart);

    // Silence until `endTime` (seconds, as `syncTime`), for a format that needs sound with every picture.
    // Nothing happens before the first block, whose form the silence takes.
    void FillUntil(double endTime);

    // End of stream: the samples left are encoded as a last frame, then the encoder is drained.
    void Flush();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace varno
