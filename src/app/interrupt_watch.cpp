/*
 * A process-wide flag that SIGINT and SIGTERM raise: constructing a watch clears it and installs
 * the handler, Interrupted reads it, and destruction puts back the handlers saved at construction.
 */
#include "app/interrupt_watch.h"

namespace varno {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void RaiseFlag(int)
{
    interrupted = 1;
}

} // namespace

InterruptWatch::InterruptWatch()
{
    // Cleared so that a signal caught by an earlier watch does not count for this one.
    interrupted = 0;
    struct sigaction action
    {
    };
    action.sa_handler = RaiseFlag;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

InterruptWatch::~InterruptWatch()
{
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

bool InterruptWatch::Interrupted() const
{
    return interrupted != 0;
}

} // namespace varno
