// Each measured conversion runs in a process of its own, started afresh from this program, so its peak
// memory is its own and not what an earlier run or the benchmark itself left behind.
#pragma once

#include <string>
#include <vector>

namespace varno::bench {

struct RunFigures
{
    double Seconds = 0;      // wall time of the measured work
    double CpuSeconds = 0;   // processor time of all its threads
    long PeakKiB = 0;        // the process's peak resident memory
    long PeakOpenFiles = -1; // the most files open at once, when the run counted them
    // The resident memory just before the work began and once it was over, and that again after the
    // allocator gave its free memory back to the system, when the run read them.
    long StartResidentKiB = -1;
    long EndResidentKiB = -1;
    long TrimmedResidentKiB = -1;
};

// Starts this program with `arguments`, waits for it and returns the figures it reported; throws
// std::runtime_error when it fails or reports nothing.
RunFigures RunIsolated(const std::vector<std::string>& arguments);

// In the started process: the processor time used so far (its own threads' and that of the child
// processes it has waited for, such as conversion workers), the peak resident memory so far (VmHWM), the
// resident memory now (VmRSS), and the report to the parent.
double CpuSecondsSoFar();
long PeakResidentKiB();
long ResidentKiB();
void ReportToParent(const RunFigures& figures);

// The number of runs "--repeat=N" asks for (at least 1), or `fallback`; the bench script hands every
// benchmark the same options, so others are left alone.
int RepeatCount(const std::vector<std::string>& arguments, int fallback);

} // namespace varno::bench
