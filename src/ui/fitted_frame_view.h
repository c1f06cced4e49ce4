// A picture area that shows the latest frame handed to it as large as it fits, keeping its proportions,
// on the preview background. Frames come from the player's decoding thread; the area paints on the main
// thread when its owner asks for a repaint.
#pragma once

#include "media/bitmap.h"

#include <QImage>
#include <QWidget>
#include <mutex>

namespace varno::ui {

class FittedFrameView : public QWidget
{
public:
    explicit FittedFrameView(QWidget* parent = nullptr);

    // Keeps a copy of `frame` to show at the next repaint; any thread.
    void SetFrame(const Bitmap& frame);
    // Shows the background only.
    void Clear();
    // A copy of the frame kept; a null image without one.
    QImage FrameImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::mutex frameMutex_;
    Bitmap frame_;
};

} // namespace varno::ui
