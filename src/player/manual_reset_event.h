// A flag threads wait for: it stays set until reset, and every waiter wakes when it is set.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varno {

class ManualResetEvent
{
public:
    explicit ManualResetEvent(bool set) : set_(set) {}

    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_ = true;
        }
        changed_.notify_all();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = false;
    }
    bool IsSet() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return set_;
    }
    // True when the event was set within `timeout`.
    bool Wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return set_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool set_;
};

} // namespace varno
