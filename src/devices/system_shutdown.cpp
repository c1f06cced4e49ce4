/*
 * Runs the program with the argument "poweroff" as a child, waits for it, and reports success only
 * when it exited normally with status 0.
 */
#include "devices/system_shutdown.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace varno {

bool SystemShutdown::ShutDown()
{
    std::string poweroff = "poweroff";
    // The program's own name is passed as argv[0], and the list ends with null as posix_spawnp
    // requires.
    char* const arguments[] = {program_.data(), poweroff.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program_.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace varno
