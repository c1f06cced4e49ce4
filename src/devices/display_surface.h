// Where the player's pictures go. The player scales every picture on its own side into the rectangle it
// fits into the display area, so the surface only puts finished pixels on the screen and costs no more
// than its own size. All calls except the resize handler come from the player's play thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varno {

// One finished picture for the display area: a packed 32-bit picture (bytes blue, green, red, unused in
// memory order) of Width x Height placed at (Left, Top) of an area of AreaWidth x AreaHeight; the rest of
// the area is black.
struct DisplayImage
{
    int AreaWidth = 0;
    int AreaHeight = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // bytes per row
    std::vector<std::uint8_t> Pixels;
};

// Empty when width x height can be a display area; otherwise why not.
inline std::string DisplaySizeProblem(int width, int height)
{
    if (width > 0 && height > 0)
        return {};
    return "Invalid display size " + std::to_string(width) + "x" + std::to_string(height);
}

class DisplaySurface
{
public:
    virtual ~DisplaySurface() = default;
    // Readies a display area of width x height (the host's own size when it has one: the area takes the
    // size the surface reports through AreaWidth/AreaHeight afterwards). False with `error` set when the
    // surface cannot show pictures.
    virtual bool Open(int width, int height, std::string& error) = 0;
    // The display area's size now.
    virtual int AreaWidth() const = 0;
    virtual int AreaHeight() const = 0;
    // Shows `image` until the next one; the surface keeps it to repaint itself (while paused, too).
    virtual void Present(std::shared_ptr<const DisplayImage> image) = 0;
    // Forgets the picture and shows black; the player calls it when it closes the file.
    virtual void Close() = 0;
    // `handler(width, height)` is called (on any thread) whenever the area changes size, so that the
    // player fits its pictures again; an empty handler detaches the player. Once this returns, the
    // handler it replaces is not running and is never called again, so do not call it while holding a
    // lock the handler takes.
    virtual void SetResizeHandler(std::function<void(int width, int height)> handler) = 0;
};

} // namespace varno
