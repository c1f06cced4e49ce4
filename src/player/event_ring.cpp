#include "player/event_ring.h"

namespace varno {

void EventRing::Push(const PlayerEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int newest = (writeIndex_ + kSlots - 1) % kSlots;
    if (readIndex_ != writeIndex_ && slots_[newest].Kind == event.Kind) {
        slots_[newest] = event;
    } else {
        slots_[writeIndex_] = event;
        writeIndex_ = (writeIndex_ + 1) % kSlots;
        if (writeIndex_ == readIndex_) // full: the oldest entry goes
            readIndex_ = (readIndex_ + 1) % kSlots;
    }
    notEmpty_.Set();
}

bool EventRing::Pop(PlayerEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (readIndex_ == writeIndex_) {
        notEmpty_.Reset();
        return false;
    }
    event = slots_[readIndex_];
    readIndex_ = (readIndex_ + 1) % kSlots;
    if (readIndex_ == writeIndex_)
        notEmpty_.Reset();
    return true;
}

void EventRing::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    readIndex_ = writeIndex_ = 0;
    notEmpty_.Reset();
}

} // namespace varno
