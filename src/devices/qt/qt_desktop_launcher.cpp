#include "devices/qt/qt_desktop_launcher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace varno::ui {

void QtDesktopLauncher::OpenUrl(const std::string& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

void QtDesktopLauncher::OpenFolder(const std::string& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

void QtDesktopLauncher::OpenFile(const std::string& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

} // namespace varno::ui
