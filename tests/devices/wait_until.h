// Waits in real time for something another thread does: true as soon as `condition` holds, false when
// it still does not after `limit`.
#pragma once

#include <chrono>
#include <thread>

namespace varno::test {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace varno::test
