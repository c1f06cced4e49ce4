// The display surface for tests and headless runs: it shows nothing, counts the pictures and keeps the
// last one. Either its area follows the size the player opens it with, like a window of its own, or it
// keeps the size it was given, like a host panel; tests change that size with Resize.
#pragma once

#include "devices/display_surface.h"

#include <mutex>

namespace varno {

class NullDisplaySurface final : public DisplaySurface
{
public:
    enum class Sizing
    {
        TakesOpenSize,
        KeepsOwnSize
    };

    explicit NullDisplaySurface(int width = 640, int height = 480, Sizing sizing = Sizing::TakesOpenSize);

    bool Open(int width, int height, std::string& error) override;
    int AreaWidth() const override;
    int AreaHeight() const override;
    void Present(std::shared_ptr<const DisplayImage> image) override;
    void Close() override;
    void SetResizeHandler(std::function<void(int width, int height)> handler) override;

    // As if the user resized the host: the area takes the new size and the resize handler hears of it.
    void Resize(int width, int height);
    // Pictures presented since construction.
    int PresentedCount() const;
    // The picture on show; null before the first and after Close.
    std::shared_ptr<const DisplayImage> LastImage() const;

private:
    const Sizing sizing_;
    mutable std::mutex mutex_;
    int width_;
    int height_;
    int presented_ = 0;
    std::shared_ptr<const DisplayImage> last_;
    // Held while the handler runs, so that replacing it waits for a running call.
    std::mutex handlerMutex_;
    std::function<void(int, int)> resizeHandler_;
};

} // namespace varno
