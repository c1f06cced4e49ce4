/*
 * Lowers the calling thread's scheduling priority according to the chosen WorkerPriority, and
 * Normal leaves it unchanged.
 */
#include "convert/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varno {

void ApplyThreadPriority(WorkerPriority priority)
{
    // On Linux, setpriority with a thread id as the PRIO_PROCESS target changes only this thread's
    // niceness.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    switch (priority) {
    case WorkerPriority::Idle: {
        sched_param parameters{};
        // SCHED_IDLE requires a priority of zero.
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
        break;
    }
    case WorkerPriority::Lower:
        setpriority(PRIO_PROCESS, thread, 5);
        break;
    case WorkerPriority::Lowest:
        setpriority(PRIO_PROCESS, thread, 10);
        break;
    case WorkerPriority::Normal:
        break;
    }
}

} // namespace varno
