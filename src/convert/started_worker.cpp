#include "convert/started_worker.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace varno {

namespace {

void CloseDescriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::vector<std::string> CurrentEnvironment()
{
    std::vector<std::string> variables;
    for (char** variable = environ; variable && *variable; ++variable)
        variables.emplace_back(*variable);
    return variables;
}

std::optional<StartedWorker> StartWorker(const std::string& program, std::string& error)
{
    // Every descriptor is closed on exec, so that one worker never holds another's pipes open; the
    // worker's three are duplicated onto its standard ones, which stay open.
    int commands[2] = {-1, -1};
    int events[2] = {-1, -1};
    int errors[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* pair : {commands, events, errors}) {
            CloseDescriptor(pair[0]);
            CloseDescriptor(pair[1]);
        }
    };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0 ||
        ::pipe2(events, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
        error = std::string("Cannot start the conversion worker: ") + std::strerror(errno);
        closeAll();
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, events[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    std::string programCopy = program;
    std::string parentOption = "--parent";
    std::string parent = std::to_string(::getpid());
    char* arguments[] = {programCopy.data(), parentOption.data(), parent.data(), nullptr};
    StartedWorker worker;
    worker.Environment = CurrentEnvironment();
    // A process group of its own: pause stops the worker, and a group that holds a stopped process is
    // sent SIGHUP by the kernel when it becomes orphaned (as the desktop program's group is, its parent
    // gone or in another session) and one of its processes ends. Alone in its group, with its parent in
    // another group of the same session, the worker's group is never orphaned while the run lives.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned =
        ::posix_spawn(&worker.Pid, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    CloseDescriptor(commands[1]);
    CloseDescriptor(events[1]);
    CloseDescriptor(errors[1]);
    if (spawned != 0) {
        error = "Cannot start the conversion worker " + program + ": " + std::strerror(spawned);
        closeAll();
        return std::nullopt;
    }
    worker.Commands = commands[0];
    worker.Events = events[0];
    worker.Errors = errors[0];
    worker.Program = program;
    ::fcntl(worker.Events, F_SETFL, ::fcntl(worker.Events, F_GETFL) | O_NONBLOCK);
    ::fcntl(worker.Errors, F_SETFL, ::fcntl(worker.Errors, F_GETFL) | O_NONBLOCK);
    return worker;
}

void EndUnusedWorker(StartedWorker& worker)
{
    if (worker.Pid > 0) {
        ::kill(worker.Pid, SIGKILL);
        ::waitpid(worker.Pid, nullptr, 0);
        worker.Pid = -1;
    }
    CloseDescriptor(worker.Commands);
    CloseDescriptor(worker.Events);
    CloseDescriptor(worker.Errors);
}

} // namespace varno
