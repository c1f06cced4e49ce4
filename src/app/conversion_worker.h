// The worker process's side of a conversion: it reads its job from standard input, converts in this
// process, and writes its events to standard output (see worker_protocol.h). A conversion that crashes
// takes this process down, not the run that started it.
#pragma once

namespace varno {

// The name of the environment variable that makes a worker fail on purpose, a test aid: "abort@N",
// "segv@N" or "hang@N" aborts, crashes or stops making progress at the N-th decoded picture;
// "abort@N:TEXT" and so on does so only for a source whose path contains TEXT.
inline constexpr const char* kWorkerFaultVariable = "VARNO_WORKER_FAULT";

// Runs the job given on standard input; returns the process's exit status.
int RunConversionWorker(int parentPid);

} // namespace varno
