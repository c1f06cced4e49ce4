/*
 * Keeps a stream's packets in a deque under one mutex, counting data bytes plus a fixed per-node
 * overhead. A flush marker sets the serial that Append stamps on every later node, and Get hands
 * nodes out in order, blocking until one arrives or the queue is aborted.
 */
#include "player/packet_queue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace varno {

void PacketQueue::Append(QueuedPacket node, std::int64_t size)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (node.Flush)
            serial_ = node.Serial;
        else
            node.Serial = serial_;
        nodes_.push_back(std::move(node));
        bytes_ += size + kPacketNodeOverhead;
    }
    changed_.notify_all();
}

void PacketQueue::Put(AVPacket& packet)
{
    PacketPtr owned(av_packet_alloc());
    if (!owned)
        return;
    av_packet_move_ref(owned.get(), &packet);
    // A packet that points at data it does not own gets its own counted copy; if that fails,
    // nothing is queued.
    if (!owned->buf && owned->size > 0 && av_packet_make_refcounted(owned.get()) < 0)
        return;
    const std::int64_t size = owned->size;
    Append({std::move(owned), false}, size);
}

void PacketQueue::PutEnd()
{
    PacketPtr empty(av_packet_alloc());
    // The end marker has no data and counts only the overhead.
    if (empty)
        Append({std::move(empty), false}, 0);
}

void PacketQueue::PutFlush(int serial, double skipUntil)
{
    Append({nullptr, true, serial, skipUntil}, 0);
}

QueueGet PacketQueue::Get(QueuedPacket& out, bool block)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (aborted_)
            return QueueGet::Aborted;
        if (!nodes_.empty()) {
            out = std::move(nodes_.front());
            nodes_.pop_front();
            // A flush marker has no packet, so only the overhead comes back off, matching the size
            // of 0 that Append added.
            bytes_ -= (out.Packet ? out.Packet->size : 0) + kPacketNodeOverhead;
            return QueueGet::Packet;
        }
        if (!block)
            return QueueGet::Empty;
        changed_.wait(lock);
    }
}

void PacketQueue::Flush()
{
    // The nodes are swapped out under the lock, and because `dropped` is declared first they are
    // freed after the lock is released.
    std::deque<QueuedPacket> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(nodes_);
    bytes_ = 0;
}

void PacketQueue::Abort()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
}

void PacketQueue::Start()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Old nodes are dropped without a marker, and the serial-0 flush that follows resets the
        // serial for new packets.
        nodes_.clear();
        bytes_ = 0;
        aborted_ = false;
    }
    PutFlush(0);
}

int PacketQueue::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(nodes_.size());
}

std::int64_t PacketQueue::Bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

bool PacketQueue::Aborted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

} // namespace varno
