// The player's sense of time. Display times, the audio clock and the real-time pace of a silent sound
// output all read one clock, so tests can hold time still or move it in steps.
#pragma once

#include <chrono>

namespace varno {

class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds on a timeline that never goes back; only differences mean anything.
    virtual double Now() const = 0;
    // The caller's polling pause: waits about `seconds` of real time. A clock that tests drive does not
    // move by it.
    virtual void Sleep(double seconds) = 0;
};

// The machine's monotonic clock.
class SystemClock final : public Clock
{
public:
    double Now() const override;
    void Sleep(double seconds) override;
};

// The clock of the process, shared by every player that is given no clock of its own.
Clock& DefaultClock();

} // namespace varno
