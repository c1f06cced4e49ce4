// A bounded stream's packets between the read thread and a decoder. A seek puts a flush marker in the
// queue, so the decoder forgets its state exactly where the packets of the new position begin.
#pragma once

#include "media/av_handles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace varno {

// What a queue node costs beyond the packet's data.
inline constexpr int kPacketNodeOverhead = 72;

struct QueuedPacket
{
    PacketPtr Packet; // null for the flush marker
    bool Flush = false;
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
    void PutFlush();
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
};

} // namespace varno
