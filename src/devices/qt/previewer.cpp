/*
 * Shows encoded pictures in a floating tool window that stays on top. Previewer makes the window
 * on the first picture, copies each bitmap into it and returns false once the user has closed it.
 * After that it never shows another picture. The window sets its size to each picture, centres
 * itself on the primary screen once and can be dragged by the picture.
 */
#include "devices/qt/previewer.h"

#include "media/time_and_size_text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace varno::ui {

PreviewerWindow::PreviewerWindow()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName("frmPreviewer");
    // The window outlives closing, so Previewer can still read Closed() and delete the window
    // itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void PreviewerWindow::ShowPicture(const QImage& picture, const QString& caption)
{
    if (closed_)
        return;
    picture_ = picture;
    setWindowTitle(caption);
    if (size() != picture.size())
        setFixedSize(picture.size());
    // Centred only for the first picture, so later pictures stay where the user dragged the
    // window.
    if (!placed_) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        placed_ = true;
    }
    if (!isVisible())
        show();
    update();
}

void PreviewerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// A press anywhere in the picture drags the window.
void PreviewerWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // The offset from the frame's corner keeps the grabbed point under the cursor while dragging.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PreviewerWindow::mouseMoveEvent(QMouseEvent* event)
{
    // A move without the left button held ends the drag.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragOffset_);
    else
        dragging_ = false;
}

void PreviewerWindow::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    event->accept();
}

Previewer::~Previewer()
{
    delete window_;
}

bool Previewer::ShowFrame(const Bitmap& picture, int, std::int64_t pts)
{
    if (closed_)
        return false;
    if (!window_)
        window_ = new PreviewerWindow;
    // The component reuses its bitmap for the next picture; the window keeps a copy of this one.
    window_->ShowPicture(
        QImage(picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), QImage::Format_BGR888)
            .copy(),
        QString::fromStdString(FormatTimestamp(pts)));
    // Remembered, so later calls return false without touching the window.
    closed_ = window_->Closed();
    return !closed_;
}

} // namespace varno::ui
