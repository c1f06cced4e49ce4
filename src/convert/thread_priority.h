// Scheduling priority of the calling thread.
#pragma once

#include "convert/convert_events.h"

namespace varno {

// Idle runs only when nothing else wants the processor; lower and lowest are gentler niceness steps.
void ApplyThreadPriority(WorkerPriority priority);

} // namespace varno
