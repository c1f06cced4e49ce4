// The player's host panel: the display surface of the player inside the windows. The area is the
// panel's own size; the player fits and scales its pictures to it, so the panel only copies the pixels
// of the latest picture, which it keeps to repaint (while the player is paused, too). The player's
// thread presents; the panel paints on the main thread.
#pragma once

#include "devices/display_surface.h"

#include <QColor>
#include <QWidget>
#include <atomic>
#include <mutex>

namespace varno::ui {

class VideoPanel : public QWidget, public DisplaySurface
{
public:
    explicit VideoPanel(QWidget* parent = nullptr);

    bool Open(int width, int height, std::string& error) override;
    int AreaWidth() const override { return width_; }
    int AreaHeight() const override { return height_; }
    void Present(std::shared_ptr<const DisplayImage> image) override;
    void Close() override;
    void SetResizeHandler(std::function<void(int width, int height)> handler) override;
    // Moves and sizes the panel; the area takes the new size at once, also while the panel is hidden
    // (Qt tells a hidden widget of its new size only when it is shown).
    void Place(const QRect& geometry);
    // What the panel shows with no picture (black by default); the bars beside a picture stay black.
    void SetEmptyColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks the main thread for a repaint without waiting for it; one request at a time is enough.
    void RequestRepaint();

    QColor emptyColour_ = Qt::black;
    std::atomic<int> width_;
    std::atomic<int> height_;
    std::atomic<bool> repaintRequested_ = false;
    std::mutex imageMutex_;
    std::shared_ptr<const DisplayImage> image_;
    // Held while the handler runs, so that replacing it waits for a running call.
    std::mutex handlerMutex_;
    std::function<void(int, int)> resizeHandler_;
};

} // namespace varno::ui
