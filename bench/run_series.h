// The figures of one case's repeated runs: best wall and processor times, median peak memory, and the
// machine's load, which tells how far to trust wall times.
#pragma once

#include "isolated_run.h"

#include <functional>
#include <string>
#include <vector>

namespace varno::bench {

// In a started process: runs `work` and returns its wall and processor time, with the process's peak
// resident memory afterwards.
RunFigures MeasureWork(const std::function<void()>& work);

struct RunSeries
{
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::vector<long> peaks;

    void Add(const RunFigures& figures);
    double Best() const;
    double BestCpu() const;
    double MedianMiB() const;
    // The median over the runs of processor time / wall time: how many processors a run kept busy, which
    // on a shared machine tells how many it was given.
    double MedianCores() const;
    // " 3.61 3.89 ..." : every run's wall time.
    std::string WallTimes() const;
};

// A benchmark's main function: "--run" with four more arguments measures one run in this process (the
// parent started it with RunIsolated); anything else prints the table of `repeats` runs per case (5 unless
// "--repeat=N" says otherwise). A failure is reported under the program's `name` with status 1.
int BenchmarkMain(int argc, char** argv, const char* name,
                  const std::function<int(const std::vector<std::string>& run)>& measuredRun,
                  const std::function<int(int repeats)>& table);

// The median of the values (the mean of the middle two of an even count).
double Median(std::vector<double> values);

// The one-minute load average of the machine, as text.
std::string LoadAverage();

// Measures `repeats` runs of each of `count` cases, the cases' order turning by one each round, so that a
// drift of the machine's speed weighs on every case alike. `runOne(index)` measures one run of case `index`.
std::vector<RunSeries> RunRotating(int repeats, std::size_t count,
                                   const std::function<RunFigures(std::size_t index)>& runOne);

// Prints one row per case (best and median wall time, best processor time, each also as a ratio of case
// `reference`'s), the line "(ratios to LABEL`note`)", then every run's wall time per case.
void PrintRatioTable(const std::vector<std::string>& labels, const std::vector<RunSeries>& runs,
                     std::size_t reference, const std::string& note = "");

} // namespace varno::bench
