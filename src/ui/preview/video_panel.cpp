#include "ui/preview/video_panel.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace varno::ui {

namespace {

// A picture whose pixels do not cover its rows would be read past its end.
bool Drawable(const DisplayImage& image)
{
    if (image.Width <= 0 || image.Height <= 0 || image.AreaWidth <= 0 || image.AreaHeight <= 0 ||
        image.Stride < image.Width * 4)
        return false;
    const auto needed = static_cast<std::size_t>(image.Stride) * (image.Height - 1) + image.Width * 4;
    return image.Pixels.size() >= needed;
}

} // namespace

VideoPanel::VideoPanel(QWidget* parent) : QWidget(parent), width_(width()), height_(height())
{
    // Every pixel is painted here; nothing of the background needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool VideoPanel::Open(int width, int height, std::string& error)
{
    if (width_ > 0 && height_ > 0)
        return true;
    // Not laid out yet: the player's size stands in until the first resize.
    error = DisplaySizeProblem(width, height);
    if (!error.empty())
        return false;
    width_ = width;
    height_ = height;
    return true;
}

void VideoPanel::Present(std::shared_ptr<const DisplayImage> image)
{
    {
        std::lock_guard lock(imageMutex_);
        image_ = std::move(image);
    }
    RequestRepaint();
}

void VideoPanel::Close()
{
    {
        std::lock_guard lock(imageMutex_);
        image_.reset();
    }
    RequestRepaint();
}

void VideoPanel::Place(const QRect& geometry)
{
    setGeometry(geometry);
    width_ = geometry.width();
    height_ = geometry.height();
}

void VideoPanel::SetEmptyColour(const QColor& colour)
{
    emptyColour_ = colour;
    update();
}

void VideoPanel::SetResizeHandler(std::function<void(int width, int height)> handler)
{
    std::lock_guard lock(handlerMutex_);
    resizeHandler_ = std::move(handler);
}

// By the slot's name: nothing is allocated on the player's thread for the main thread to free, and a
// panel deleted meanwhile drops the call. The flag is cleared when the paint starts.
void VideoPanel::RequestRepaint()
{
    if (repaintRequested_.exchange(true))
        return;
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

void VideoPanel::paintEvent(QPaintEvent*)
{
    repaintRequested_ = false;
    QPainter painter(this);
    std::shared_ptr<const DisplayImage> image;
    {
        std::lock_guard lock(imageMutex_);
        image = image_;
    }
    if (!image || !Drawable(*image)) {
        painter.fillRect(rect(), emptyColour_);
        return;
    }
    painter.fillRect(rect(), Qt::black);
    // The pixels stay alive with `image` for as long as this picture is drawn; no copy needed.
    const QImage picture(image->Pixels.data(), image->Width, image->Height, image->Stride,
                         QImage::Format_RGB32);
    if (image->AreaWidth == width() && image->AreaHeight == height()) {
        painter.drawImage(image->Left, image->Top, picture);
        return;
    }
    // The panel changed size since the player fitted this picture: until the next one, fit its whole
    // area into the panel so that the picture keeps its shape.
    const double scale = std::min(static_cast<double>(width()) / image->AreaWidth,
                                  static_cast<double>(height()) / image->AreaHeight);
    const QPointF origin((width() - image->AreaWidth * scale) / 2,
                         (height() - image->AreaHeight * scale) / 2);
    const QRectF target(origin.x() + image->Left * scale, origin.y() + image->Top * scale,
                        image->Width * scale, image->Height * scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

void VideoPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    width_ = event->size().width();
    height_ = event->size().height();
    std::lock_guard lock(handlerMutex_);
    if (resizeHandler_)
        resizeHandler_(width_, height_);
}

} // namespace varno::ui
