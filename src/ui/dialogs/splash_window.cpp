/*
 * Picks the cover picture in the constructor, then shows and paints it at once in ShowNow. After
 * CloseWhenShowing receives the main window, a 1-second timer calls Tick, which stops the timer
 * and closes the cover once that window is visible. mainWindow_ is a QPointer, so a main window
 * that was destroyed reads as null, and Tick then closes nothing.
 */
#include "ui/dialogs/splash_window.h"

#include "profiles/edition.h"
#include "ui/widgets/program_pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>

namespace varno::ui {

CoverWindow::CoverWindow(const QString& executableFolder, const QString& productTitle)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint),
      picture_(BuiltInSplashPicture(productTitle))
{
    setObjectName("frmCover");
    // Closing only hides the cover; the object stays alive for whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The second edition's picture is tried last, so it wins when both files load. A file that
    // fails to load leaves the earlier picture in place.
    for (const EditionConstants* constants : {&GeneralEditionConstants(), &ZuneEditionConstants()}) {
        const QString path = executableFolder + QString::fromStdString(constants->SplashPicture);
        QPixmap file;
        if (QFileInfo::exists(path) && file.load(path))
            picture_ = file;
    }
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void CoverWindow::ShowNow()
{
    setFixedSize(picture_.size());
    // Without a primary screen the window is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
    // Only the cover's own paint and the window system's events: a click meanwhile waits for the loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CoverWindow::CloseWhenShowing(QWidget* mainWindow)
{
    mainWindow_ = mainWindow;
    timer_.start();
}

void CoverWindow::Tick()
{
    // Keeps ticking until the main window is visible; the cover closes only at a tick.
    if (mainWindow_ && mainWindow_->isVisible()) {
        timer_.stop();
        close();
    }
}

void CoverWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace varno::ui
