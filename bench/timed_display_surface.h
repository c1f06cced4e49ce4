// A host panel that shows nothing but notes when pictures arrive: the player benchmark reads from it how
// long the first picture of a file or of a seek took.
#pragma once

#include "devices/clock.h"
#include "devices/null_display_surface.h"

#include <atomic>

namespace varno::bench {

class TimedDisplaySurface final : public DisplaySurface
{
public:
    // A panel of width x height that keeps its size; times are read from `clock`.
    TimedDisplaySurface(int width, int height, Clock& clock);

    bool Open(int width, int height, std::string& error) override
    {
        return panel_.Open(width, height, error);
    }
    int AreaWidth() const override { return panel_.AreaWidth(); }
    int AreaHeight() const override { return panel_.AreaHeight(); }
    void Present(std::shared_ptr<const DisplayImage> image) override;
    void Close() override { panel_.Close(); }
    void SetResizeHandler(std::function<void(int width, int height)> handler) override
    {
        panel_.SetResizeHandler(std::move(handler));
    }

    // Pictures presented since construction.
    int PresentedCount() const { return presented_; }
    // Clock times of the first picture and of the latest one; 0 before the first.
    double FirstPresentTime() const { return firstTime_; }
    double LastPresentTime() const { return lastTime_; }
    // Starts afresh for the next file: no picture seen yet.
    void ForgetPresents();

private:
    NullDisplaySurface panel_;
    Clock& clock_;
    std::atomic<int> presented_{0};
    std::atomic<double> firstTime_{0};
    std::atomic<double> lastTime_{0};
};

} // namespace varno::bench
