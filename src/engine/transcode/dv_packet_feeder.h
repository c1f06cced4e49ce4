// The DV muxer builds each frame from one picture and the sound that belongs to it. When a picture waits
// for its sound and the sound then arrives in pieces, a piece that ends just short of what the next frame
// takes (NTSC frames alternate between 1600 and 1602 samples) makes the library abort the whole process.
// The feeder hands the muxer its packets in an order it always accepts: sound goes in as it comes, kept
// gapless from time 0; a picture goes in only once the sound reaches one frame past the picture's end, so
// no picture ever waits. Where the sound lags far behind or has ended, silence fills in for it.
#pragma once

#include "media/av_handles.h"

#include <cstdint>
#include <deque>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace varno {

class DvPacketFeeder
{
public:
    // Whether `context` is a DV output whose sound the feeder can pace (one picture stream, 16-bit PCM).
    static bool Needed(const AVFormatContext& context);

    explicit DvPacketFeeder(AVFormatContext& context);

    // Takes the packet's data (the packet is left blank); returns a library error code, >= 0 on success.
    int Write(AVPacket& packet);
    // Lets every held picture go, with silence under those the sound does not reach. Before the trailer.
    int Finish();

    // Pictures held back at most, in seconds of pictures, before silence stands in for late sound.
    static constexpr double kMaxHeldSeconds = 10.0;

private:
    struct SoundTrack
    {
        int StreamIndex = 0;
        int SampleRate = 0;
        int BytesPerSample = 0; // all channels of one sample
        std::int64_t EndSample = 0;
    };

    int WriteSound(SoundTrack& track, AVPacket& packet);
    int WriteSilence(SoundTrack& track, std::int64_t untilSample);
    int ReleasePictures(bool finishing);
    std::int64_t SamplesNeededFor(const AVPacket& picture, const SoundTrack& track) const;
    double HeldSeconds() const;

    AVFormatContext& context_;
    int pictureStream_ = -1;
    std::vector<SoundTrack> sound_;
    std::deque<PacketPtr> heldPictures_;
};

} // namespace varno
