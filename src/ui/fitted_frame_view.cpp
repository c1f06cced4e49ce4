/*
 * Keeps a copy of the latest frame under frameMutex_ and paints it fitted into the widget over the
 * preview background, so SetFrame can run on the decoding thread while paintEvent and FrameImage
 * read the copy on the main thread.
 */
#include "ui/fitted_frame_view.h"

#include "render/bitmap_image.h"
#include "render/fitted_drawing.h"

#include <QPainter>
#include <utility>

namespace varno::ui {

FittedFrameView::FittedFrameView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rectangle first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FittedFrameView::SetFrame(const Bitmap& frame)
{
    std::lock_guard lock(frameMutex_);
    // No update() here; the owner asks for the repaint.
    frame_.CopyFrom(frame);
}

void FittedFrameView::Clear()
{
    {
        std::lock_guard lock(frameMutex_);
        frame_.SetSize(0, 0);
    }
    update();
}

QImage FittedFrameView::FrameImage()
{
    std::lock_guard lock(frameMutex_);
    // The copy owns its pixels, so the image stays valid after the lock is released and frame_
    // changes.
    return WrapBitmap(std::as_const(frame_)).copy();
}

void FittedFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(PreviewBackground));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::lock_guard lock(frameMutex_);
    DrawFitted(painter, frame_, rect());
}

} // namespace varno::ui
