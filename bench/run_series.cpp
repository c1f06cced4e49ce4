/*
 * Collects and summarises benchmark timings. MeasureWork runs inside the started process and fills
 * the three figures that RunSeries keeps. RunRotating gathers one RunSeries per case in a rotating
 * order, and PrintRatioTable prints them against a reference case. BenchmarkMain chooses between
 * the executable's two roles: a measured child run, or the parent that prints the table.
 */
#include "run_series.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>

namespace varno::bench {

RunFigures MeasureWork(const std::function<void()>& work)
{
    RunFigures figures;
    // Processor time is read before the clock starts and after it stops, so both spans cover the
    // whole of `work`.
    const double cpuStart = CpuSecondsSoFar();
    const auto start = std::chrono::steady_clock::now();
    work();
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.CpuSeconds = CpuSecondsSoFar() - cpuStart;
    // This is the whole process's high-water mark, including anything allocated before `work` ran.
    figures.PeakKiB = PeakResidentKiB();
    return figures;
}

void RunSeries::Add(const RunFigures& figures)
{
    seconds.push_back(figures.Seconds);
    cpuSeconds.push_back(figures.CpuSeconds);
    peaks.push_back(figures.PeakKiB);
}

double RunSeries::Best() const
{
    // Best, BestCpu and the medians need at least one run added.
    return *std::min_element(seconds.begin(), seconds.end());
}

double RunSeries::BestCpu() const
{
    return *std::min_element(cpuSeconds.begin(), cpuSeconds.end());
}

double RunSeries::MedianMiB() const
{
    std::vector<long> sorted = peaks;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper middle without averaging: four peaks give index 2,
    // the third smallest.
    return sorted[sorted.size() / 2] / 1024.0;
}

double RunSeries::MedianCores() const
{
    std::vector<double> cores;
    for (std::size_t index = 0; index < seconds.size(); ++index)
        cores.push_back(cpuSeconds[index] / seconds[index]);
    std::sort(cores.begin(), cores.end());
    return cores[cores.size() / 2];
}

std::string RunSeries::WallTimes() const
{
    std::string text;
    char run[32];
    for (const double wall : seconds) {
        std::snprintf(run, sizeof run, " %.2f", wall);
        text += run;
    }
    return text;
}

int BenchmarkMain(int argc, char** argv, const char* name,
                  const std::function<int(const std::vector<std::string>& run)>& measuredRun,
                  const std::function<int(int repeats)>& table)
{
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // Exactly five arguments starting with "--run" make a measured run; any other arguments
        // print the table.
        if (args.size() == 5 && args[0] == "--run")
            return measuredRun(args);
        return table(RepeatCount(args, 5));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        return 1;
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // For {3, 1, 2, 4}: sorted to 1, 2, 3, 4, middle is 2, so the result is (2 + 3) / 2 = 2.5.
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    // If the file cannot be read, load stays 0 and the text is "0.00".
    file >> load;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", load);
    return text;
}

std::vector<RunSeries> RunRotating(int repeats, std::size_t count,
                                   const std::function<RunFigures(std::size_t index)>& runOne)
{
    std::vector<RunSeries> runs(count);
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (std::size_t turn = 0; turn < count; ++turn) {
            // With 3 cases, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0, and round 2 runs 2, 0, 1.
            const std::size_t chosen = (turn + static_cast<std::size_t>(repeat)) % count;
            runs[chosen].Add(runOne(chosen));
        }
    }
    return runs;
}

void PrintRatioTable(const std::vector<std::string>& labels, const std::vector<RunSeries>& runs,
                     std::size_t reference, const std::string& note)
{
    // The label column is at least 4 wide, to fit the "case" heading.
    int width = 4;
    for (const std::string& label : labels)
        width = std::max(width, static_cast<int>(label.size()));
    const RunSeries& base = runs[reference];
    // The median ratio compares medians of wall time, while the best and cpu ratios compare
    // minima.
    const double baseMedian = Median(base.seconds);
    std::printf("%-*s %8s %8s %8s   %7s %8s %7s\n", width, "case", "best s", "median s", "cpu s", "best x",
                "median x", "cpu x");
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const RunSeries& current = runs[index];
        const double median = Median(current.seconds);
        std::printf("%-*s %8.3f %8.3f %8.3f   %7.3f %8.3f %7.3f\n", width, labels[index].c_str(),
                    current.Best(), median, current.BestCpu(), current.Best() / base.Best(),
                    median / baseMedian, current.BestCpu() / base.BestCpu());
    }
    std::printf("(ratios to %s%s)\n", labels[reference].c_str(), note.c_str());
    for (std::size_t index = 0; index < runs.size(); ++index)
        std::printf("%-*s wall times:%s\n", width, labels[index].c_str(), runs[index].WallTimes().c_str());
}

} // namespace varno::bench
