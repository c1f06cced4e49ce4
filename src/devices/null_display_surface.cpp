/*
 * Draws nothing: it records the area size, counts presented pictures and keeps the last one, all
 * under one mutex. The resize handler lives under a separate mutex, so Resize can call it after
 * letting go of the size lock.
 */
#include "devices/null_display_surface.h"

namespace varno {

NullDisplaySurface::NullDisplaySurface(int width, int height, Sizing sizing)
    : sizing_(sizing), width_(width), height_(height)
{
}

bool NullDisplaySurface::Open(int width, int height, std::string& error)
{
    std::lock_guard lock(mutex_);
    // A surface that keeps its own size ignores the requested size, even an invalid one, and
    // succeeds.
    if (sizing_ == Sizing::KeepsOwnSize)
        return true;
    error = DisplaySizeProblem(width, height);
    if (!error.empty())
        return false;
    width_ = width;
    height_ = height;
    return true;
}

int NullDisplaySurface::AreaWidth() const
{
    std::lock_guard lock(mutex_);
    return width_;
}

int NullDisplaySurface::AreaHeight() const
{
    std::lock_guard lock(mutex_);
    return height_;
}

void NullDisplaySurface::Present(std::shared_ptr<const DisplayImage> image)
{
    std::lock_guard lock(mutex_);
    ++presented_;
    last_ = std::move(image);
}

void NullDisplaySurface::Close()
{
    std::lock_guard lock(mutex_);
    last_.reset();
}

void NullDisplaySurface::SetResizeHandler(std::function<void(int width, int height)> handler)
{
    std::lock_guard lock(handlerMutex_);
    resizeHandler_ = std::move(handler);
}

void NullDisplaySurface::Resize(int width, int height)
{
    {
        std::lock_guard lock(mutex_);
        width_ = width;
        height_ = height;
    }
    std::lock_guard lock(handlerMutex_);
    if (resizeHandler_)
        resizeHandler_(width, height);
}

int NullDisplaySurface::PresentedCount() const
{
    std::lock_guard lock(mutex_);
    return presented_;
}

std::shared_ptr<const DisplayImage> NullDisplaySurface::LastImage() const
{
    std::lock_guard lock(mutex_);
    return last_;
}

} // namespace varno
