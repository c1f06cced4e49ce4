// A bounded stream's packets between the read thread and a decoder. A seek puts a flush marker in the
// queue, so the decoder forgets its state exactly where the packets of the new position begin. Every
// packet carries the serial number of the seek it was read after (0 before the first seek): the decoders
// hand it on to what they decode, so nothing from before a seek is taken for the seek's.
#pragma once

#include "media/av_handles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace varno {

// What a queue node costs beyond the packet's data.
inline constexpr int kPacketNodeOverhead = 72;

// No picture or sound is skipped after the flush marker.
inline constexpr double kNoSkip = -1e300;

struct QueuedPacket
{
    PacketPtr Packet; // null for the flush marker
    bool Flush = false;
    int Serial = 0;
    // On the flush marker of an exact seek: what ends before this time (seconds, the stream's clock) is
    // decoded but neither shown nor heard.
    double SkipUntil = kNoSkip;
};

enum class QueueGet
{
    Packet,
    Empty,
    Aborted
};

class PacketQueue
{
public:
    PacketQueue() = default;
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Takes the packet's data into the queue (the packet is left empty).
    void Put(AVPacket& packet);
    // An empty packet: the end of the stream, which drains the decoder.
    void PutEnd();
    // Starts serial `serial`: the packets put from now on carry it.
    void PutFlush(int serial = 0, double skipUntil = kNoSkip);
    // Waits for a packet when `block`, else answers Empty at once; Aborted once the queue is aborted.
    QueueGet Get(QueuedPacket& out, bool block);
    // Drops every packet.
    void Flush();
    void Abort();
    // Back to an open, empty queue holding one flush marker.
    void Start();

    int Count() const;
    std::int64_t Bytes() const;
    bool Aborted() const;

private:
    void Append(QueuedPacket node, std::int64_t size);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedPacket> nodes_;
    std::int64_t bytes_ = 0;
    bool aborted_ = false;
    int serial_ = 0;
};

} // namespace varno
