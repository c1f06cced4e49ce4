#include "devices/qt/previewer.h"

#include "media/main_thread.h"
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
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void PreviewerWindow::mouseMoveEvent(QMouseEvent* event)
{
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
    PreviewerWindow* window = window_;
    window_ = nullptr;
    if (window)
        CallInMainThread([window] { delete window; });
}

bool Previewer::ShowFrame(const Bitmap& picture, int, std::int64_t pts)
{
    if (closed_)
        return false;
    // The conversion goes on drawing into its bitmap; the window keeps a copy of this picture.
    const QImage copy =
        QImage(picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), QImage::Format_BGR888)
            .copy();
    const QString caption = QString::fromStdString(FormatTimestamp(pts));
    CallInMainThread([this, &copy, &caption] {
        if (!window_)
            window_ = new PreviewerWindow;
        window_->ShowPicture(copy, caption);
        if (window_->Closed())
            closed_ = true;
    });
    return !closed_;
}

} // namespace varno::ui
