#include "tone_sweep.h"

#include <cmath>

namespace varno::bench {

namespace {

constexpr double kLow = 60.0, kHigh = 12000.0;

// The phase of an exponential sweep from `from` to `to` Hz over `seconds`, at time `t`.
double SweepPhase(double from, double to, double seconds, double t)
{
    const double growth = std::log(to / from) / seconds;
    return 2 * M_PI * from * (std::exp(growth * t) - 1.0) / growth;
}

} // namespace

void FillToneSweep(float* left, float* right, int count, std::int64_t first, int rate, double seconds)
{
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / rate;
        left[i] = static_cast<float>(0.4 * std::sin(SweepPhase(kLow, kHigh, seconds, t)));
        right[i] = static_cast<float>(0.4 * std::sin(SweepPhase(kHigh, kLow, seconds, t)));
    }
}

} // namespace varno::bench
