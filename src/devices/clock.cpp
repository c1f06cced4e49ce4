/*
 * The steady clock read as seconds, and one clock instance shared by the whole process.
 */
#include "devices/clock.h"

#include <thread>

namespace varno {

double SystemClock::Now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(double seconds)
{
    // A zero or negative pause returns at once.
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Clock& DefaultClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace varno
