// A worker process started and waiting for its job: its id and the run's ends of its three streams.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varno {

struct StartedWorker
{
    pid_t Pid = -1;
    int Commands = -1; // its standard input: a socket, so that writing to a dead worker raises no signal
    int Events = -1;   // its standard output
    int Errors = -1;   // its standard error
    std::string Program;
    // The environment it was started with: the worker reads settings from it.
    std::vector<std::string> Environment;
};

// Starts `program` as a worker of this process; nothing, with `error` set, when it cannot start. The
// worker dies with the thread that started it.
std::optional<StartedWorker> StartWorker(const std::string& program, std::string& error);

// Ends a worker that never got its job, and closes its streams.
void EndUnusedWorker(StartedWorker& worker);

// This process's environment now.
std::vector<std::string> CurrentEnvironment();

} // namespace varno
