// Qt finds fonts only inside a GUI application. A command-line run that draws text makes one for as
// long as it runs, on the offscreen platform: it opens no window and needs no display.
#pragma once

#include <QGuiApplication>
#include <memory>

namespace varno {

class FontApplication
{
public:
    // Makes the application unless one exists already (a test's, or the desktop program's).
    FontApplication();
    ~FontApplication();
    FontApplication(const FontApplication&) = delete;
    FontApplication& operator=(const FontApplication&) = delete;

private:
    // The application keeps references to its arguments for its whole life, and takes the ones it
    // understands out of them.
    int argumentCount_ = 3;
    char* arguments_[4];
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace varno
