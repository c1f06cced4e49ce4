// The play thread's inbox: refreshes, resizes, re-opens and the quit request, in order.
#pragma once

#include "player/playback_host.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace varno {

struct DisplayRequestEntry
{
    DisplayRequest Kind = DisplayRequest::Refresh;
    int Width = 0;
    int Height = 0;
};

class DisplayRequests
{
public:
    void Post(DisplayRequest kind, int width = 0, int height = 0)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.push_back({kind, width, height});
        }
        changed_.notify_all();
    }
    // Waits up to `timeout` for the next request.
    bool Take(DisplayRequestEntry& entry, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return !entries_.empty(); }))
            return false;
        entry = entries_.front();
        entries_.pop_front();
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<DisplayRequestEntry> entries_;
};

} // namespace varno
