/*
 * Passes every picture on to a null panel that keeps its own size, then records the clock time and
 * counts the picture.
 */
#include "timed_display_surface.h"

namespace varno::bench {

TimedDisplaySurface::TimedDisplaySurface(int width, int height, Clock& clock)
    : panel_(width, height, NullDisplaySurface::Sizing::KeepsOwnSize), clock_(clock)
{
}

void TimedDisplaySurface::Present(std::shared_ptr<const DisplayImage> image)
{
    panel_.Present(std::move(image));
    const double now = clock_.Now();
    double none = 0;
    // Sets the first time only while it still reads 0, so later pictures leave it alone.
    firstTime_.compare_exchange_strong(none, now);
    lastTime_ = now;
    ++presented_;
}

void TimedDisplaySurface::ForgetPresents()
{
    firstTime_ = 0;
    lastTime_ = 0;
}

} // namespace varno::bench
