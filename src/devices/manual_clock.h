// The clock tests drive: it stands still until the test sets or advances it. Sleeping still waits a
// little real time (at most 2 ms), so that a thread polling it does not spin, but never moves the clock.
#pragma once

#include "devices/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace varno {

class ManualClock final : public Clock
{
public:
    explicit ManualClock(double seconds = 0) : now_(seconds) {}

    double Now() const override { return now_.load(); }
    void Sleep(double seconds) override
    {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, kLongestSleep)));
    }

    void Set(double seconds) { now_.store(seconds); }
    void Advance(double seconds) { now_.fetch_add(seconds); }

private:
    static constexpr double kLongestSleep = 0.002;
    std::atomic<double> now_;
};

} // namespace varno
