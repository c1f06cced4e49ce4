/*
 * Measures a run in a fresh process. RunIsolated re-executes the current program through
 * /proc/self/exe with the given arguments and reads back one line of figures, which the child
 * writes with ReportToParent on descriptor 3. The child gathers those figures with
 * CpuSecondsSoFar, PeakResidentKiB and ResidentKiB, which read getrusage and /proc/self/status;
 * RepeatCount reads a --repeat= argument. The parent waits for the child and throws when it exits
 * badly or reports too little.
 */
#include "isolated_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varno::bench {

namespace {

// The descriptor the started process reports on; its standard output stays free for the libraries.
constexpr int kReportDescriptor = 3;

} // namespace

RunFigures RunIsolated(const std::vector<std::string>& arguments)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe");
    std::vector<char*> argv;
    static char self[] = "/proc/self/exe";
    argv.push_back(self);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Pending stdio output is flushed before fork, so the child does not write the parent's
    // buffered text a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        // A fresh image: the peak memory counted from here on belongs to the run alone.
        dup2(channel[1], kReportDescriptor);
        if (channel[0] != kReportDescriptor)
            close(channel[0]);
        if (channel[1] != kReportDescriptor)
            close(channel[1]);
        execv(self, argv.data());
        // Reached only when execv fails; _exit skips the atexit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent closes its write end, so read returns 0 once the child's copy is gone.
    close(channel[1]);
    std::string report;
    char buffer[256];
    // The loop ends at end of file; a negative count appends nothing and reading continues.
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (count > 0)
            report.append(buffer, static_cast<std::size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    // Retries only when waitpid was interrupted by a signal.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    RunFigures figures;
    // At least the first three figures must parse: wall seconds, CPU seconds and peak KiB. The
    // remaining four may be absent.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(report.c_str(), "%lf %lf %ld %ld %ld %ld %ld", &figures.Seconds, &figures.CpuSeconds,
                    &figures.PeakKiB, &figures.PeakOpenFiles, &figures.StartResidentKiB,
                    &figures.EndResidentKiB, &figures.TrimmedResidentKiB) < 3) {
        std::string command;
        for (const std::string& argument : arguments)
            command += " " + argument;
        throw std::runtime_error("measured run failed:" + command);
    }
    return figures;
}

namespace {

double UsedSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // Example: 2 s and 500000 µs give 2.5 seconds. User and system time are added together.
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A "Name:   1234 kB" line of /proc/self/status, in KiB.
long StatusKiB(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Matches lines that begin with `name`. std::stol skips the spaces and stops at " kB", so
        // "VmHWM:   1234 kB" gives 1234. Returns -1 when no line matches.
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    }
    return -1;
}

} // namespace

double CpuSecondsSoFar()
{
    // A conversion in a worker process spends its processor time there, not in the threads of this one.
    return UsedSeconds(RUSAGE_SELF) + UsedSeconds(RUSAGE_CHILDREN);
}

long PeakResidentKiB()
{
    // VmHWM is this process's peak resident size, covering everything since its image started.
    return StatusKiB("VmHWM:");
}

long ResidentKiB()
{
    return StatusKiB("VmRSS:");
}

int RepeatCount(const std::vector<std::string>& arguments, int fallback)
{
    int repeats = fallback;
    for (const std::string& argument : arguments) {
        // The last --repeat= wins, and values below 1 become 1; for example, --repeat=0 gives 1.
        if (argument.rfind("--repeat=", 0) == 0)
            repeats = std::max(1, std::stoi(argument.substr(9)));
    }
    return repeats;
}

void ReportToParent(const RunFigures& figures)
{
    // Fields are written in the order RunIsolated's sscanf reads them, ending with a newline.
    const std::string text =
        std::to_string(figures.Seconds) + " " + std::to_string(figures.CpuSeconds) + " " +
        std::to_string(figures.PeakKiB) + " " + std::to_string(figures.PeakOpenFiles) + " " +
        std::to_string(figures.StartResidentKiB) + " " + std::to_string(figures.EndResidentKiB) + " " +
        std::to_string(figures.TrimmedResidentKiB) + "\n";
    if (write(kReportDescriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("report to parent");
}

} // namespace varno::bench
