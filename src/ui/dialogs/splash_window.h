// `CoverWindow`: the splash window shown while the program starts.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace varno::ui {

class CoverWindow : public QWidget
{
public:
    // Takes the picture files of both editions beside the executable when they exist, the later one
    // replacing the earlier; otherwise keeps the built-in picture.
    CoverWindow(const QString& executableFolder, const QString& productTitle);

    const QPixmap& Picture() const { return picture_; }

    // Shows and paints the window at once, sized to the picture, centred.
    void ShowNow();
    // Closes the window at the first 1-second tick at which `mainWindow` is showing.
    void CloseWhenShowing(QWidget* mainWindow);
    // One tick of that timer.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QTimer timer_;
    QPointer<QWidget> mainWindow_;
};

} // namespace varno::ui
