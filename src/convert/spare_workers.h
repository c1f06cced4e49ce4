// A worker process started ahead of the job that will take it. A worker spends tens of milliseconds
// loading the media libraries before it can read a job; started while the job before converts, it is
// ready when its job comes. One spare is kept, by a thread of its own that lives as long as the process:
// a worker dies with the thread that started it, and the threads of tasks end with their tasks.
#pragma once

#include "convert/started_worker.h"

#include <optional>
#include <string>

namespace varno {

// A spare worker of `program`, started under the environment this process has now, and asks for the next
// one; nothing when none is ready (the first time, or when the last one died or is of another program or
// environment), and the caller starts one itself.
std::optional<StartedWorker> TakeSpareWorker(const std::string& program);

// Ends the spare worker, if one waits, and starts no other until the next take: a run is over.
void DropSpareWorker();

} // namespace varno
