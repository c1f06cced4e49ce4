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
    const double cpuStart = CpuSecondsSoFar();
    const auto start = std::chrono::steady_clock::now();
    work();
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.CpuSeconds = CpuSecondsSoFar() - cpuStart;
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
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", load);
    return text;
}

} // namespace varno::bench
