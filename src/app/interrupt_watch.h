// Ctrl-C during a conversion run: the signal only raises a flag, and the run's own loop sees it and stops
// the conversion in an orderly way, so the file being written is closed properly.
#pragma once

#include <csignal>

namespace varno {

class InterruptWatch
{
public:
    // Catches SIGINT and SIGTERM until destroyed; the handlers before it are put back then.
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether a signal arrived since the watch began.
    bool Interrupted() const;

private:
    struct sigaction previousInterrupt_
    {
    };
    struct sigaction previousTerminate_
    {
    };
};

} // namespace varno
