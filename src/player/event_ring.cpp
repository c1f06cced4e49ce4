/*
 * Holds the pending player events in a fixed ring under one mutex: Push either overwrites the
 * newest queued entry of the same kind or appends a new one, and Pop hands entries out oldest
 * first.
 */
#include "player/event_ring.h"

namespace varno {

bool EventRing::Push(const PlayerEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool wasEmpty = readIndex_ == writeIndex_;
    const int newest = (writeIndex_ + kSlots - 1) % kSlots;
    // Only the newest entry is compared, so after Position, State a new Position appends and the
    // earlier one stays.
    if (!wasEmpty && slots_[newest].Kind == event.Kind) {
        slots_[newest] = event;
    } else {
        slots_[writeIndex_] = event;
        // Equal indices mean empty, so at most nine of the ten slots hold entries at once.
        writeIndex_ = (writeIndex_ + 1) % kSlots;
        if (writeIndex_ == readIndex_) // full: the oldest entry goes
            readIndex_ = (readIndex_ + 1) % kSlots;
    }
    return wasEmpty;
}

bool EventRing::Pop(PlayerEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (readIndex_ == writeIndex_)
        return false;
    event = std::move(slots_[readIndex_]);
    slots_[readIndex_] = {};
    readIndex_ = (readIndex_ + 1) % kSlots;
    return true;
}

void EventRing::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (PlayerEvent& slot : slots_)
        slot = {};
    readIndex_ = writeIndex_ = 0;
}

} // namespace varno
