// `Previewer`: the floating window that shows the pictures a task encodes, with their time as the
// caption. The component drives it from the main thread.
#pragma once

#include "devices/preview_window.h"

#include <QImage>
#include <QWidget>

namespace varno::ui {

class PreviewerWindow : public QWidget
{
public:
    PreviewerWindow();
    void ShowPicture(const QImage& picture, const QString& caption);
    bool Closed() const { return closed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage picture_;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool placed_ = false;
    bool closed_ = false;
};

class Previewer : public PreviewWindow
{
public:
    Previewer() = default;
    ~Previewer() override;
    Previewer(const Previewer&) = delete;
    Previewer& operator=(const Previewer&) = delete;

    bool ShowFrame(const Bitmap& picture, int frameNumber, std::int64_t pts) override;
    PreviewerWindow* Window() const { return window_; }

private:
    PreviewerWindow* window_ = nullptr;
    bool closed_ = false;
};

} // namespace varno::ui
